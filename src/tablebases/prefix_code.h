// Canonical prefix codes of compressed table files: the decoding tables and
// the compact two-level form in which the code lengths are stored.
#pragma once
#include "board/types.h"
#include "tablebases/bit_reader.h"

constexpr int MAX_CODE_LENGTH = 31;

// A decoding table: 2^firstBits direct entries, then node pairs for longer
// codes. A direct entry of 0 or more is symbol * 32 + code length; a node
// entry of 0 or more is a symbol; a negative entry -p leads to the node pair
// at p and p + 1, of which the next bit chooses one.
struct PrefixTable {
  i16* entries;
  int size;        // entries in all, direct ones included
  int firstBits;
};

// Builds a decoding table from code lengths (0 = symbol unused). False when a
// length is above 31, a lone symbol's length is not 1, or the lengths do not
// form a complete code.
bool BuildPrefixTable(const u8* lengths, int symbolCount, PrefixTable table);

// Next symbol of the stream; -1 for a table fault (never with a table built
// above). Running out of input shows in reader.Overrun().
inline int DecodePrefixSymbol(BitReader& reader, const PrefixTable& table) {
  int entry = table.entries[reader.Peek(table.firstBits)];
  if (entry >= 0) {
    reader.Skip(entry & 31);
    return entry >> 5;
  }
  reader.Skip(table.firstBits);
  for (int depth = 0; entry < 0; ++depth) {
    int pair = -entry;
    if (depth > MAX_CODE_LENGTH || pair + 1 >= table.size) return -1;
    entry = table.entries[pair + static_cast<int>(reader.Take(1))];
  }
  return entry;
}

// Reads count code lengths in the file's compact form; false when damaged.
bool ReadCodeLengths(BitReader& reader, u8* lengths, int count);
