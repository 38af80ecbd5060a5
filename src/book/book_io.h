// Positioned reads from the book streams, and big-endian numbers.
#pragma once
#include <cstddef>
#include <fstream>
#include "board/types.h"

// Reads up to size bytes at offset; returns how many were read (0 when the
// offset cannot be reached). Leaves the stream usable for the next read.
std::size_t ReadAt(std::ifstream& file, u64 offset, u8* buffer, std::size_t size);

inline u32 ReadBigEndian(const u8* bytes, int count) {
  u32 value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}
