#include "platform/directory.h"

#include <cstring>

#include "platform/windows_api.h"

// A bare drive ("C:") is taken for the drive's root: it lists as "C:\*" and
// gets a separator before a name. The system would read "C:name" against a
// current directory kept per drive, which a GUI-started engine cannot see.
bool EndsWithPathSeparator(const std::string& directory) {
  return !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
}

namespace {

bool IsDirectory(const std::string& directory) {
  const DWORD attributes = ::GetFileAttributesA(directory.empty() ? "." : directory.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Errors that say no file can be found there, whatever name is tried.
bool MeansMissing(DWORD error) {
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:           // a file, not a directory
    case ERROR_INVALID_NAME:        // wildcards or bad characters in the path
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:           // a drive without its medium
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return true;
    default:
      return false;
  }
}

// No "insert a disk" box for a removable drive without its medium.
class QuietDriveErrors {
 public:
  QuietDriveErrors() : set_(::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old_)) {}
  ~QuietDriveErrors() {
    if (set_) ::SetThreadErrorMode(old_, nullptr);
  }
  QuietDriveErrors(const QuietDriveErrors&) = delete;
  QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

 private:
  DWORD old_ = 0;
  bool set_;
};

}  // namespace

DirectoryListing ListDirectory(const std::string& directory, std::vector<std::string>& names) {
  std::string pattern = directory;
  if (!pattern.empty() && !EndsWithPathSeparator(pattern)) pattern += '\\';
  pattern += '*';
  QuietDriveErrors quiet;
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A drive's empty root has not even "." and ".."; the same error comes
    // for a missing last part of the path on some systems.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
      return IsDirectory(directory) ? DirectoryListing::LISTED : DirectoryListing::MISSING;
    return MeansMissing(error) ? DirectoryListing::MISSING : DirectoryListing::UNLISTABLE;
  }
  const std::size_t before = names.size();
  do {
    if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0) continue;
    names.emplace_back(entry.cFileName);
  } while (::FindNextFileA(search, &entry));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    // Cut short: a part of the names could make a caller miss the rest.
    names.resize(before);
    return DirectoryListing::UNLISTABLE;
  }
  return DirectoryListing::LISTED;
}
