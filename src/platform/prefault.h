// Memory about to be written in full: its pages mapped in one call rather
// than by a page fault at the first touch of each 4 KB.
#pragma once
#include <cstddef>

// Maps the whole pages inside the bytes at memory (already allocated) for
// writing; only a wish, fine when the system refuses. The contents stay.
void PrefaultForWriting(void* memory, std::size_t bytes);
