// 64-bit offsets in 32-bit builds too: table files exceed 4 GB.
#define _FILE_OFFSET_BITS 64

#include "platform/file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Owns the descriptor; CloseFile closes it and frees the record.
struct PlatformFile {
  int fd;
};

namespace {

// Times fold into nanoseconds since the epoch: 2 s and 5 ns become 2000000005, which a signed
// 64-bit value holds for about 292 years.
FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity identity;
  identity.volume = static_cast<std::uint64_t>(info.st_dev);
  identity.number = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  identity.changed = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  return identity;
}

// Opened without blocking, so that a FIFO in a file's place cannot hang the
// caller until some writer comes.
int OpenRegular(const char* path) {
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  // The check runs on the opened descriptor itself, so a path swapped after open cannot pass it;
  // anything but a regular file is closed and refused.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

PlatformFile* OpenFileForReading(const char* path) {
  int fd = OpenRegular(path);
  if (fd < 0) return nullptr;
  return new PlatformFile{fd};
}

void CloseFile(PlatformFile* file) {
  if (!file) return;
  ::close(file->fd);
  delete file;
}

std::int64_t ReadFileAt(PlatformFile* file, std::uint64_t offset, void* buffer, std::size_t length) {
  char* into = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    // pread carries its own offset and leaves the descriptor's position alone, which lets threads
    // share it; after a short read the loop goes on at offset + done.
    ssize_t got = ::pread(file->fd, into + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;   // the end of the file
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

bool IdentifyFile(PlatformFile* file, FileIdentity& identity) {
  struct stat info {};
  if (::fstat(file->fd, &info) != 0) return false;
  identity = IdentityOf(info);
  return true;
}

bool IdentifyPath(const char* path, FileIdentity& identity) {
  struct stat info {};
  if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  identity = IdentityOf(info);
  return true;
}

bool IsRegularFile(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadSmallFile(const char* path, std::size_t maxBytes, std::string& contents) {
  int fd = OpenRegular(path);
  if (fd < 0) return false;
  struct stat info {};
  // An oversized file is refused before any byte is read; bytes are appended to whatever contents
  // already holds.
  bool ok = ::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) <= maxBytes;
  if (ok) {
    char chunk[4096];
    for (;;) {
      ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      // A read of 0 marks the end and succeeds; any other error fails the whole read.
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      contents.append(chunk, static_cast<std::size_t>(got));
      if (contents.size() > maxBytes) {
        ok = false;   // grew while being read
        break;
      }
    }
  }
  ::close(fd);
  return ok;
}

void AllowManyOpenFiles() {
  struct rlimit limit;
  // Raises only the soft limit up to the hard one; a failing setrlimit is ignored and the old
  // limit stays.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}
