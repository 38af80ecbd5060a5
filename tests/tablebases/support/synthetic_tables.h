// Synthetic table files: each entry a function of its number.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "board/types.h"
#include "tablebases/descriptors.h"
#include "tablebases/support/temp_dir.h"

namespace tbtest {

// The synthetic byte of entry i of a file.
inline u8 SyntheticByte(u64 i, u32 seed = 0) { return static_cast<u8>((i * 2654435761u + seed * 977u) >> 7); }

inline std::vector<u8> SyntheticBytes(u64 count, u32 seed = 0) {
  std::vector<u8> bytes(count);
  for (u64 i = 0; i < count; ++i) bytes[i] = SyntheticByte(i, seed);
  return bytes;
}

// The entry scale of a byte entry, written out case by case.
inline i32 ByteEntryValue(u8 byte) {
  const i32 b = static_cast<i8>(byte);
  if (b == 0) return 0;
  if (b == 127) return 32767;
  if (b == -128) return 32640;
  if (b == -127) return -32640;
  if (b > 0) return 32640 + b;
  return b - 32640;
}

// A file of the given size holding zeros (sparse where the system allows).
inline void WriteZeroFile(const std::string& path, u64 size) {
  WriteFileBytes(path, {});
  std::filesystem::resize_file(path, size);
}

inline int TableId(const char* name) { return FindTableByName(name); }

}  // namespace tbtest
