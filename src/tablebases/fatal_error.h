// The tablebase subsystem's fatal errors: one line starting with "*** " on
// standard output, then the process ends with exit status 1.
#pragma once
#include <cstddef>

[[noreturn]] void TablebaseFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Allocation that ends the program when it fails (the memory is uninitialised).
void* CheckedAlloc(std::size_t bytes);
