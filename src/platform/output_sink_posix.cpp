#include "platform/output_sink.h"

#include <unistd.h>

#include <cerrno>

void WriteOutputBytes(const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(STDOUT_FILENO, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;   // the GUI has gone; nothing sensible to do with the line
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}
