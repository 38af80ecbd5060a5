// Files and pipes for the platform tests, on any system (scratch
// directories: support/temp_directory.h).
#pragma once
#include <cstddef>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// C runtime descriptors of an anonymous pipe: fds[0] reads, fds[1] writes.
#ifdef _WIN32
inline bool OpenPipe(int fds[2]) { return ::_pipe(fds, 65536, _O_BINARY) == 0; }
inline long WriteDescriptor(int fd, const char* bytes, std::size_t length) {
  return ::_write(fd, bytes, static_cast<unsigned>(length));
}
inline int DuplicateDescriptor(int fd) { return ::_dup(fd); }
inline void CloseDescriptor(int fd) { ::_close(fd); }
#else
inline bool OpenPipe(int fds[2]) { return ::pipe(fds) == 0; }
inline long WriteDescriptor(int fd, const char* bytes, std::size_t length) {
  return static_cast<long>(::write(fd, bytes, length));
}
inline int DuplicateDescriptor(int fd) { return ::dup(fd); }
inline void CloseDescriptor(int fd) { ::close(fd); }
#endif
