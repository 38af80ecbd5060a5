/*
 * Builds decoding tables for canonical prefix codes and reads the code lengths those tables are
 * built from. BuildPrefixTable counts the symbols of each length and rejects sets that do not form
 * a complete code. It then assigns code values shortest first and fills the direct entries for
 * short codes and a chain of node pairs for longer ones. ReadCodeLengths either marks every symbol
 * unused or reads a plain fixed-width form for up to 128 symbols. For more symbols it first reads
 * 128 lengths in the plain form, builds two 64-symbol codes from them, and decodes lengths and
 * repeat runs with those codes.
 */
#include "tablebases/prefix_code.h"

#include <algorithm>

bool BuildPrefixTable(const u8* lengths, int symbolCount, PrefixTable table) {
  // The caller's table must hold at least this many entries; node pairs are placed after them.
  const int direct = 1 << table.firstBits;
  int perLength[MAX_CODE_LENGTH + 1] = {};
  int used = 0;
  int lone = 0;
  for (int s = 0; s < symbolCount; ++s) {
    // A direct entry keeps the length in its low 5 bits (symbol * 32 + length), so no length may
    // be above 31.
    if (lengths[s] > MAX_CODE_LENGTH) return false;
    ++perLength[lengths[s]];
    if (lengths[s] != 0) {
      ++used;
      // This is the last used symbol; it is only read when exactly one symbol is used.
      lone = s;
    }
  }
  if (used == 0) {   // every decode yields symbol 0 and takes no bits
    std::fill(table.entries, table.entries + table.size, i16{0});
    return true;
  }
  if (used == 1) {   // the lone symbol takes no bits
    if (lengths[lone] != 1) return false;
    std::fill(table.entries, table.entries + table.size, i16{0});
    // The length part of lone * 32 is 0, so decoding the lone symbol consumes no bits.
    std::fill(table.entries, table.entries + direct, static_cast<i16>(lone * 32));
    return true;
  }
  u32 carry = 0;
  // Runs from the longest length down: two codes of length L merge into one of length L - 1, so an
  // odd count leaves an unpaired code. A complete code ends with exactly 1, the root. For lengths
  // {1,2,2}, length 2 gives 2, which halves to 1; length 1 gives 1 + 1 = 2, which halves to 1, so
  // the code is accepted.
  for (int length = MAX_CODE_LENGTH; length >= 1; --length) {
    carry += static_cast<u32>(perLength[length]);
    if (carry & 1) return false;
    carry >>= 1;
  }
  if (carry != 1) return false;

  // Canonical code values, shortest first (RFC 1951, 3.2.2).
  u32 nextCode[MAX_CODE_LENGTH + 2] = {};
  u32 code = 0;
  // Unused symbols have length 0 and must not shift the first code of length 1.
  perLength[0] = 0;
  for (int length = 1; length <= MAX_CODE_LENGTH; ++length) {
    // For lengths a=1, b=2, c=2: length 1 starts at (0+0)<<1 = 0 and length 2 at (0+1)<<1 = 2, so
    // a=0, b=10, c=11.
    code = (code + static_cast<u32>(perLength[length - 1])) << 1;
    nextCode[length] = code;
  }
  // The zero fill lets the walk below tell an empty slot (0 or more) from a link to an existing
  // pair (negative).
  std::fill(table.entries, table.entries + table.size, i16{0});
  int nextNode = direct;
  auto newPair = [&]() -> int {
    // The function returns -1 when the table has no room for two more entries, and the build then
    // fails.
    if (nextNode + 2 > table.size) return -1;
    int pair = nextNode;
    nextNode += 2;
    return pair;
  };
  for (int s = 0; s < symbolCount; ++s) {
    int length = lengths[s];
    if (length == 0) continue;
    // Symbols of equal length take consecutive values in symbol order.
    u32 value = nextCode[length]++;
    // A short code fills every direct index whose top length bits equal its value. With firstBits
    // 8, length 3 and value 5, the shift is 5 and entries 160..191 are filled.
    if (length <= table.firstBits) {
      int shift = table.firstBits - length;
      u32 first = value << shift;
      for (u32 i = 0; i < (1u << shift); ++i) table.entries[first + i] = static_cast<i16>(s * 32 + length);
      continue;
    }
    // A long code uses its top firstBits bits to pick a direct slot, then walks one node pair per
    // remaining bit, most significant bit first.
    int extra = length - table.firstBits;
    i16* slot = &table.entries[value >> extra];
    for (int bit = extra - 1; bit >= 0; --bit) {
      int pair;
      // Codes that share a prefix reuse the pair already linked here.
      if (*slot < 0) {
        pair = -*slot;
      } else {
        pair = newPair();
        if (pair < 0) return false;
        *slot = static_cast<i16>(-pair);
      }
      // A 0 bit picks the first entry of the pair and a 1 bit picks the second.
      slot = &table.entries[pair + ((value >> bit) & 1)];
    }
    *slot = static_cast<i16>(s);
  }
  return true;
}

namespace {

// The plain form: a width, then each length in that many bits, a length of 0
// followed by a 4-bit count of further zeros.
bool ReadPlainLengths(BitReader& reader, u8* lengths, int count) {
  // The width takes 5 bits, so each length in this form is read with 0 to 31 bits.
  int width = static_cast<int>(reader.Take(5));
  int written = 0;
  while (written < count) {
    u8 length = static_cast<u8>(reader.Take(width));
    lengths[written++] = length;
    // A zero stands for itself plus a 4-bit count of further zeros, so one entry covers a run of 1
    // to 16 unused symbols.
    if (length == 0) {
      int zeros = static_cast<int>(reader.Take(4));
      // A run of zeros that would pass count is rejected before anything is written.
      if (written + zeros > count) return false;
      std::fill(lengths + written, lengths + written + zeros, u8{0});
      written += zeros;
    }
    if (reader.Overrun()) return false;
  }
  return true;
}

}  // namespace

bool ReadCodeLengths(BitReader& reader, u8* lengths, int count) {
  // A leading 1 bit means no symbol is used.
  if (reader.Take(1) == 1) {
    std::fill(lengths, lengths + count, u8{0});
    return !reader.Overrun();
  }
  // The 128 lengths read below also go through this branch, so the recursion is only one level
  // deep.
  if (count <= 128) return ReadPlainLengths(reader, lengths, count);

  // Two codes over 64 symbols code the lengths: A gives a length (0..31) or
  // a repeated length (32..63), B the length of the repeat.
  u8 codeLengths[128];
  if (!ReadCodeLengths(reader, codeLengths, 128)) return false;
  // Each table has 256 direct entries for 8 first bits, plus 128 entries for node pairs.
  i16 entriesA[256 + 128];
  i16 entriesB[256 + 128];
  PrefixTable codeA{entriesA, 256 + 128, 8};
  PrefixTable codeB{entriesB, 256 + 128, 8};
  // The first 64 lengths form code A and the next 64 form code B.
  if (!BuildPrefixTable(codeLengths, 64, codeA) || !BuildPrefixTable(codeLengths + 64, 64, codeB)) return false;
  int written = 0;
  while (written < count) {
    int a = DecodePrefixSymbol(reader, codeA);
    if (a < 0 || reader.Overrun()) return false;
    if (a <= 31) {
      lengths[written++] = static_cast<u8>(a);
      continue;
    }
    int b = DecodePrefixSymbol(reader, codeB);
    if (b < 0) return false;
    u64 run;
    if (b <= 31) {
      // B symbols 0..31 give runs of 2 to 33.
      run = static_cast<u64>(b) + 2;
    } else {
      // B symbols 32..63 give runs of 2^extra + extra bits + 33. Symbol 32 gives a run of 34, and
      // symbol 34 gives 37 to 40, so the two ranges join without a gap.
      int extra = b - 32;
      run = (u64{1} << extra) + reader.Take(extra) + 33;
    }
    // A run longer than the lengths still to fill is treated as damage.
    if (reader.Overrun() || run > static_cast<u64>(count - written)) return false;
    // A symbols 32..63 repeat the length a - 32, which is 0..31.
    std::fill(lengths + written, lengths + written + run, static_cast<u8>(a - 32));
    written += static_cast<int>(run);
  }
  return true;
}
