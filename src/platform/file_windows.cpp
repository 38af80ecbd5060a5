#include "platform/file.h"

#include "platform/windows_api.h"

struct PlatformFile {
  HANDLE handle;
};

namespace {

// Others may rename, replace or delete a table file while the engine has it
// open, as they may on systems where an open file holds no lock.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A disk file: directories do not open without backup semantics, and
// devices, consoles and pipes ("NUL", "CON", "\\.\pipe\x") are turned away
// by their type before anything reads from them.
HANDLE OpenRegular(const char* path, DWORD access) {
  if (!path || !*path) return INVALID_HANDLE_VALUE;
  HANDLE handle = ::CreateFileA(path, access, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

bool Identify(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  identity = FileIdentity{};
  identity.volume = info.dwVolumeSerialNumber;
  identity.number = Join(info.nFileIndexHigh, info.nFileIndexLow);
  identity.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  // 100 ns ticks since 1601; below 2^63 until long after anyone cares.
  identity.modified =
      static_cast<std::int64_t>(Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  return true;
}

// One ReadFile asks for at most this much, well inside a DWORD.
constexpr std::size_t MAX_READ = std::size_t{1} << 30;

}  // namespace

PlatformFile* OpenFileForReading(const char* path) {
  HANDLE handle = OpenRegular(path, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return new PlatformFile{handle};
}

void CloseFile(PlatformFile* file) {
  if (!file) return;
  ::CloseHandle(file->handle);
  delete file;
}

std::int64_t ReadFileAt(PlatformFile* file, std::uint64_t offset, void* buffer, std::size_t length) {
  if (!file) return -1;
  char* into = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    // The offset travels with the request, so threads sharing the handle
    // never depend on its file position.
    const std::uint64_t at = offset + done;
    OVERLAPPED request{};
    request.Offset = static_cast<DWORD>(at);
    request.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD ask = static_cast<DWORD>(length - done < MAX_READ ? length - done : MAX_READ);
    DWORD got = 0;
    if (!::ReadFile(file->handle, into + done, ask, &got, &request)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;   // at or past the end
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

bool IdentifyFile(PlatformFile* file, FileIdentity& identity) { return file && Identify(file->handle, identity); }

bool IdentifyPath(const char* path, FileIdentity& identity) {
  // Attributes only: no share mode can refuse that, whoever has the file open.
  HANDLE handle = OpenRegular(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = Identify(handle, identity);
  ::CloseHandle(handle);
  return known;
}

bool IsRegularFile(const char* path) {
  HANDLE handle = OpenRegular(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

bool ReadSmallFile(const char* path, std::size_t maxBytes, std::string& contents) {
  HANDLE handle = OpenRegular(path, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = ::GetFileSizeEx(handle, &size) && static_cast<std::uint64_t>(size.QuadPart) <= maxBytes;
  if (ok) {
    char chunk[4096];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(handle, chunk, sizeof chunk, &got, nullptr)) {
        ok = false;
        break;
      }
      if (got == 0) break;
      contents.append(chunk, got);
      if (contents.size() > maxBytes) {
        ok = false;   // grew while being read
        break;
      }
    }
  }
  ::CloseHandle(handle);
  return ok;
}

// Handles from CreateFile have no per-process limit worth raising.
void AllowManyOpenFiles() {}
