/*
 * Answers catalogue queries over tablebaseDescriptors: how many extent files a side spans, whether
 * a side or an extent has a registered file name, the piece counts a record name encodes, and
 * which record matches given material or name. Material searches use a table of counts parsed from
 * every name on first use, so each search compares integers rather than reparsing strings.
 */
#include "tablebases/descriptors.h"

#include <cstring>

namespace {

// Record 0 is the empty set, so ids start at 1.
bool ValidSide(int id, int side) { return id > 0 && id < TABLEBASE_COUNT && (side == 0 || side == 1); }

// Piece counts of every record, parsed once from the names.
struct MaterialOfRecords {
  int counts[TABLEBASE_COUNT][2][5];
  MaterialOfRecords() {
    for (int id = 0; id < TABLEBASE_COUNT; id++)
      for (int side = 0; side < 2; side++) NameCounts(tablebaseDescriptors[id].name, side, counts[id][side]);
  }
};

const MaterialOfRecords& Material() {
  // Built on the first call; a function-local static is initialised once even when several threads
  // call together.
  static const MaterialOfRecords material;
  return material;
}

bool SameCounts(const int* a, const int* b) { return std::memcmp(a, b, 5 * sizeof(int)) == 0; }

}  // namespace

int ExtentCount(int id, int side) {
  if (!ValidSide(id, side)) return 0;
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  if (!record.Is(TB_SPLIT_INTO_EXTENTS)) return 1;
  u64 bytes = record.entryCount[side] * (record.Is(TB_WIDE_ENTRIES) ? 2 : 1);
  // For example, 3,000,000,000 wide entries make 6,000,000,000 bytes, and 6,000,000,000 >> 31 is
  // 2, giving 3 extents.
  u64 extents = (bytes >> 31) + 1;
  return extents > MAX_EXTENTS ? MAX_EXTENTS : static_cast<int>(extents);
}

bool IsExtentRegistered(int id, int side, int extent) {
  if (!ValidSide(id, side) || extent < 0 || extent >= MAX_EXTENTS) return false;
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  // FileSide sends a symmetric record's side 1 to side 0's slots, and the acquire load matters
  // because the block cache may clear a name meanwhile.
  return record.fileName[record.FileSide(side)][extent].load(std::memory_order_acquire) != nullptr;
}

bool IsSideRegistered(int id, int side) {
  int extents = ExtentCount(id, side);
  for (int extent = 0; extent < extents; extent++)
    if (IsExtentRegistered(id, side, extent)) return true;
  return false;
}

void NameCounts(const char* name, int side, int counts[5]) {
  for (int i = 0; i < 5; i++) counts[i] = 0;
  // Skip to the letters after the side's king: the first 'k' for side 0, the second for side 1.
  const char* p = name;
  // Stops just past the (side+1)th 'k': for "kbnkp", side 1 is left with "p".
  for (int kings = 0; *p != '\0' && kings <= side; p++)
    if (*p == 'k') kings++;
  for (; *p != '\0' && *p != 'k'; p++) {
    switch (*p) {
      case 'q': counts[QUEEN - 1]++; break;
      case 'r': counts[ROOK - 1]++; break;
      case 'b': counts[BISHOP - 1]++; break;
      case 'n': counts[KNIGHT - 1]++; break;
      // Any letter other than q, r, b or n counts as a pawn.
      default: counts[PAWN - 1]++; break;
    }
  }
}

int FindTableForMaterial(const int counts[10]) {
  const MaterialOfRecords& material = Material();
  int found = 0;
  // Later matches win, as in the material tree: kpkp (same men, two files)
  // ends up with Black as its first-named side.
  for (int id = 1; id < TABLEBASE_COUNT; id++) {
    const int(*men)[5] = material.counts[id];
    if (SameCounts(counts, men[0]) && SameCounts(counts + 5, men[1])) found = id;
    // Symmetric records have alike sides, so they skip this test and only ever give +id.
    if (!tablebaseDescriptors[id].Is(TB_SYMMETRIC) && SameCounts(counts, men[1]) && SameCounts(counts + 5, men[0]))
      found = -id;
  }
  return found;
}

int FindTableByName(const char* name) {
  for (int id = 1; id < TABLEBASE_COUNT; id++)
    if (std::strcmp(tablebaseDescriptors[id].name, name) == 0) return id;
  return 0;
}
