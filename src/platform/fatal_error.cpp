/*
 * Formats the message in two passes, measuring first with a copy of the arguments, then prints it
 * and exits without cleanup.
 */
#include "platform/fatal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/output.h"

void FatalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A failed format (negative length) leaves an empty message, so only "*** " is printed.
  std::vector<char> message(needed > 0 ? static_cast<std::size_t>(needed) + 1 : 1, '\0');
  if (needed > 0) std::vsnprintf(message.data(), message.size(), format, args);
  va_end(args);
  std::fflush(stdout);   // Print writes directly; this covers any stdio output before it
  Print("*** %s\n", message.data());
  std::_Exit(1);
}
