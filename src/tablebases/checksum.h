// Header checksum of compressed table files: CRC-32 (reflected polynomial
// 0xEDB88320) over the complement of every byte, register starting at 0 and
// not complemented at the end.
#pragma once
#include <cstddef>

#include "board/types.h"

u32 BlockChecksum(const u8* bytes, std::size_t length);

// The checksum of earlier bytes whose checksum was crc, followed by these.
u32 ContinueBlockChecksum(u32 crc, const u8* bytes, std::size_t length);
