#include "platform/prefault.h"

// Windows has no call that maps fresh zero pages ahead of their first
// write without writing them (PrefetchVirtualMemory reads in pages that
// have contents); each page is mapped by its first touch instead.
void PrefaultForWriting(void*, std::size_t) {}
