#include "platform/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void PrintRaw(const char* text, unsigned long length) {
  while (length > 0) {
    ssize_t written = ::write(STDOUT_FILENO, text, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;   // the GUI has gone; nothing sensible to do with the line
    }
    text += written;
    length -= static_cast<unsigned long>(written);
  }
}

void PrintV(const char* format, va_list args) {
  char small[1024];
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return;
  if (static_cast<size_t>(needed) < sizeof small) {
    PrintRaw(small, static_cast<unsigned long>(needed));
    return;
  }
  char* big = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1));
  if (!big) return;
  std::vsnprintf(big, static_cast<size_t>(needed) + 1, format, args);
  PrintRaw(big, static_cast<unsigned long>(needed));
  std::free(big);
}

void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintV(format, args);
  va_end(args);
}
