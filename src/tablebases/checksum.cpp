#include "tablebases/checksum.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// The checksum is the reflected CRC-32 of the complemented bytes, so the
// standard tables serve, eight bytes at a time ("slicing by 8"): table k
// gives a byte's effect on the register after k more bytes.
using SliceTables = std::array<std::array<u32, 256>, 8>;

constexpr SliceTables BuildSliceTables() {
  SliceTables tables{};
  for (u32 v = 0; v < 256; ++v) {
    u32 x = v;
    for (int bit = 0; bit < 8; ++bit) x = (x & 1) ? (x >> 1) ^ 0xEDB88320u : x >> 1;
    tables[0][v] = x;
  }
  for (int k = 1; k < 8; ++k)
    for (u32 v = 0; v < 256; ++v) tables[k][v] = (tables[k - 1][v] >> 8) ^ tables[0][tables[k - 1][v] & 255];
  return tables;
}

constexpr SliceTables slice = BuildSliceTables();

u32 ByteStep(u32 crc, u8 byte) { return (crc >> 8) ^ slice[0][(crc ^ static_cast<u8>(~byte)) & 255]; }

}  // namespace

u32 BlockChecksum(const u8* bytes, std::size_t length) { return ContinueBlockChecksum(0, bytes, length); }

u32 ContinueBlockChecksum(u32 crc, const u8* bytes, std::size_t length) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= length; i += 8) {
      u64 word;
      std::memcpy(&word, bytes + i, 8);
      word = ~word ^ crc;
      const u32 low = static_cast<u32>(word), high = static_cast<u32>(word >> 32);
      crc = slice[7][low & 255] ^ slice[6][(low >> 8) & 255] ^ slice[5][(low >> 16) & 255] ^ slice[4][low >> 24] ^
            slice[3][high & 255] ^ slice[2][(high >> 8) & 255] ^ slice[1][(high >> 16) & 255] ^ slice[0][high >> 24];
    }
  }
  for (; i < length; ++i) crc = ByteStep(crc, bytes[i]);
  return crc;
}
