/*
 * Formats printf-style text on the stack, or on the heap at its exact size when longer than 1 KB,
 * and hands the whole text to the output sink as one write.
 */
#include "platform/output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/output_sink.h"

void PrintRaw(const char* text, unsigned long length) { WriteOutputBytes(text, length); }

void PrintV(const char* format, va_list args) {
  char small[1024];
  va_list copy;
  va_copy(copy, args);
  // Formats from a copy so that args is still unused for the heap pass below.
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
