#include "tablebases/checksum.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/cpu_features.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORNA_FOLDED_CHECKSUM 1
#endif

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

u32 TableChecksum(u32 crc, const u8* bytes, std::size_t length) {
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

#ifdef VORNA_FOLDED_CHECKSUM

// Carry-less multiplication folds 16-byte pieces of the message forward
// without reducing them, four pieces abreast; the table code reduces the one
// piece left. In a register loaded from 16 bytes, bit j is the coefficient of
// x^(127 - j): the low half holds the higher powers.

// x^n mod P, as the 32-bit reflected register holds it (bit j: x^(31 - j)).
constexpr u32 PowerOfX(int n) {
  u32 r = 0x80000000u;
  for (int i = 0; i < n; ++i) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
  return r;
}

// The multiplier that moves a 64-bit half by n bits. A carry-less product of
// two halves comes one power short in the 128-bit layout: x^(n - 1) makes
// up for it.
constexpr u64 Multiplier(int n) { return u64{PowerOfX(n - 1)} << 32; }

// Moving a piece n bits on: its high-power half by n + 64 bits, the other by n.
struct FoldConstants {
  u64 high, low;
};
constexpr FoldConstants by64 = {Multiplier(512 + 64), Multiplier(512)};
constexpr FoldConstants by16 = {Multiplier(128 + 64), Multiplier(128)};

constexpr std::size_t FOLD_MINIMUM = 64;   // the four pieces to start from

__attribute__((target("pclmul"))) __m128i Fold(__m128i piece, __m128i multipliers, __m128i next) {
  const __m128i high = _mm_clmulepi64_si128(piece, multipliers, 0x00);
  const __m128i low = _mm_clmulepi64_si128(piece, multipliers, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The checksum from the folded piece a, with the bytes from at on still to come.
__attribute__((target("pclmul"))) u32 FinishFolding(__m128i a, const u8* bytes, std::size_t at, std::size_t length) {
  const __m128i ones = _mm_set1_epi32(-1);
  const __m128i near = _mm_set_epi64x(static_cast<long long>(by16.low), static_cast<long long>(by16.high));
  for (; at + 16 <= length; at += 16)
    a = Fold(a, near, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), ones));
  // The register of a message is its polynomial times x^32 mod P: the
  // table code over the piece's own bits (complemented back) gives it.
  u8 piece[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(piece), _mm_xor_si128(a, ones));
  return TableChecksum(TableChecksum(0, piece, 16), bytes + at, length - at);
}

__attribute__((target("pclmul"))) u32 FoldedChecksum(u32 crc, const u8* bytes, std::size_t length) {
  const __m128i ones = _mm_set1_epi32(-1);
  auto load = [&](std::size_t at) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), ones);
  };
  const __m128i far = _mm_set_epi64x(static_cast<long long>(by64.low), static_cast<long long>(by64.high));
  const __m128i near = _mm_set_epi64x(static_cast<long long>(by16.low), static_cast<long long>(by16.high));
  __m128i a = _mm_xor_si128(load(0), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i b = load(16), c = load(32), d = load(48);
  std::size_t at = 64;
  for (; at + 64 <= length; at += 64) {
    a = Fold(a, far, load(at));
    b = Fold(b, far, load(at + 16));
    c = Fold(c, far, load(at + 32));
    d = Fold(d, far, load(at + 48));
  }
  return FinishFolding(Fold(Fold(Fold(a, near, b), near, c), near, d), bytes, at, length);
}

// The same with 64-byte registers, four pieces of 16 bytes in each, four
// registers abreast: 256 bytes a step.
constexpr FoldConstants by256 = {Multiplier(2048 + 64), Multiplier(2048)};
constexpr std::size_t WIDE_FOLD_MINIMUM = 256;

#define VORNA_WIDE_TARGET __attribute__((target("avx512f,vpclmulqdq,pclmul")))

VORNA_WIDE_TARGET __m512i WideLoad(const u8* bytes) {
  return _mm512_xor_si512(_mm512_loadu_si512(bytes), _mm512_set1_epi32(-1));
}

VORNA_WIDE_TARGET __m512i WideFold(__m512i pieces, __m512i multipliers, __m512i next) {
  const __m512i high = _mm512_clmulepi64_epi128(pieces, multipliers, 0x00);
  const __m512i low = _mm512_clmulepi64_epi128(pieces, multipliers, 0x11);
  return _mm512_xor_si512(_mm512_xor_si512(high, low), next);
}

VORNA_WIDE_TARGET __m512i EveryLane(FoldConstants k) {
  return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_set_epi64x(static_cast<long long>(k.low), static_cast<long long>(k.high)));
}

// One 16-byte lane. (The masked forms of these: the plain ones make GCC 12
// warn of undefined values.)
template <int LANE>
VORNA_WIDE_TARGET __m128i Lane(__m512i pieces) {
  return _mm512_maskz_extracti32x4_epi32(0xF, pieces, LANE);
}

VORNA_WIDE_TARGET u32 WideFoldedChecksum(u32 crc, const u8* bytes, std::size_t length) {
  const __m512i start = _mm512_inserti32x4(_mm512_setzero_si512(), _mm_cvtsi32_si128(static_cast<int>(crc)), 0);
  __m512i a = _mm512_xor_si512(WideLoad(bytes), start);
  __m512i b = WideLoad(bytes + 64), c = WideLoad(bytes + 128), d = WideLoad(bytes + 192);
  const __m512i far = EveryLane(by256);
  std::size_t at = 256;
  for (; at + 256 <= length; at += 256) {
    a = WideFold(a, far, WideLoad(bytes + at));
    b = WideFold(b, far, WideLoad(bytes + at + 64));
    c = WideFold(c, far, WideLoad(bytes + at + 128));
    d = WideFold(d, far, WideLoad(bytes + at + 192));
  }
  const __m512i near = EveryLane(by64);
  a = WideFold(WideFold(WideFold(a, near, b), near, c), near, d);
  // Its four pieces, the first (highest powers) in lane 0.
  const __m128i by16Lanes = _mm_set_epi64x(static_cast<long long>(by16.low), static_cast<long long>(by16.high));
  __m128i piece = Lane<0>(a);
  piece = Fold(piece, by16Lanes, Lane<1>(a));
  piece = Fold(piece, by16Lanes, Lane<2>(a));
  piece = Fold(piece, by16Lanes, Lane<3>(a));
  return FinishFolding(piece, bytes, at, length);
}

bool CanFoldWide() { return Cpu().wideCarrylessMultiply; }

bool CanFold() { return Cpu().carrylessMultiply; }

#endif

}  // namespace

u32 BlockChecksum(const u8* bytes, std::size_t length) { return ContinueBlockChecksum(0, bytes, length); }

u32 ContinueBlockChecksum(u32 crc, const u8* bytes, std::size_t length) {
#ifdef VORNA_FOLDED_CHECKSUM
  if (length >= WIDE_FOLD_MINIMUM && CanFoldWide()) return WideFoldedChecksum(crc, bytes, length);
  if (length >= FOLD_MINIMUM && CanFold()) return FoldedChecksum(crc, bytes, length);
#endif
  return TableChecksum(crc, bytes, length);
}
