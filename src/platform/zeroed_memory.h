// Large tables that must start empty: memory that comes zeroed from the
// system, whose pages are touched (and so paid for) only when first used.
#pragma once
#include <cstddef>

// Zeroed memory of bytes bytes, or null when out of memory. From 2 MB on it
// is aligned to 2 MB and asked for on huge pages (fewer translation misses
// in tables probed at random); without them it still works on small pages.
void* AllocateZeroed(std::size_t bytes);
// Releases memory from AllocateZeroed (same size; null is ignored).
void FreeZeroed(void* memory, std::size_t bytes);
// Makes all of it read as zero again; its pages go back to the system.
void ClearZeroed(void* memory, std::size_t bytes);
