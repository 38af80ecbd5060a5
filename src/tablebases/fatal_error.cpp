/*
 * Reports a fatal error and ends the process, and allocates memory that never returns null.
 */
#include "tablebases/fatal_error.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/output.h"

void TablebaseFatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintV(format, args);
  va_end(args);
  std::fflush(stdout);   // Print writes directly; this covers any stdio output before it
  // _exit flushes no stdio buffers.
  _exit(1);
}

void* CheckedAlloc(std::size_t bytes) {
  // One byte for zero, so null only means failure.
  void* memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) TablebaseFatal("*** No se pueden reservar %zu bytes de memoria\n", bytes);
  return memory;
}
