// Allocation for the tablebase tables, which cannot work without it.
#pragma once
#include <cstddef>

// Ends the program when the memory cannot be had (it is uninitialised).
void* CheckedAlloc(std::size_t bytes);
