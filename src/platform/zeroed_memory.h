// Large tables that must start empty: memory that comes zeroed from the
// system, whose pages are touched (and so paid for) only when first used.
#pragma once
#include <cstddef>

// Zeroed memory of bytes bytes, or null when out of memory. From 2 MB on it
// is aligned to 2 MB, ready for PreferHugePages.
void* AllocateZeroed(std::size_t bytes);
// The same for the transposition table, the one table large enough and
// probed at random enough to pay for large pages: on Windows it takes them
// at once where the user may lock memory in RAM (they are committed whole);
// elsewhere as AllocateZeroed.
void* AllocateZeroedLargePages(std::size_t bytes);
// Asks for 2 MB pages (fewer translation misses in tables probed at random);
// only a wish, fine when refused. A huge page is zeroed whole at its first
// touch, so a table asks once a short first search has gone by.
void PreferHugePages(void* memory, std::size_t bytes);
// Releases memory from AllocateZeroed (same size; null is ignored).
void FreeZeroed(void* memory, std::size_t bytes);
// Makes all of it read as zero again: pages in memory are zeroed in place,
// the others (never touched, or swapped out) dropped.
void ClearZeroed(void* memory, std::size_t bytes);
