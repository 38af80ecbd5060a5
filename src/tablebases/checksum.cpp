#include "tablebases/checksum.h"

#include <array>

namespace {

constexpr std::array<u32, 256> BuildChecksumTable() {
  std::array<u32, 256> table{};
  for (u32 v = 0; v < 256; ++v) {
    u32 x = v;
    for (int bit = 0; bit < 8; ++bit) x = (x & 1) ? (x >> 1) : ((x >> 1) ^ 0xEDB88320u);
    table[v] = x;
  }
  return table;
}

// The table is built from the complement's point of view: an even x here is an
// odd bit of the complemented byte.
constexpr std::array<u32, 256> checksumTable = BuildChecksumTable();

}  // namespace

u32 BlockChecksum(const u8* bytes, std::size_t length) {
  u32 crc = 0;
  for (std::size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ checksumTable[(crc ^ bytes[i]) & 255];
  return crc;
}
