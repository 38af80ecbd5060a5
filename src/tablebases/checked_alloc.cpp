/*
 * Wraps malloc so failure ends the program; zero bytes still allocate one byte.
 */
#include "tablebases/checked_alloc.h"

#include <cstdlib>

#include "platform/fatal_error.h"

void* CheckedAlloc(std::size_t bytes) {
  void* memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) FatalError("No se pueden reservar %zu bytes de memoria", bytes);
  return memory;
}
