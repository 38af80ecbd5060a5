// The per-thread pawn hash tables.
#include <algorithm>
#include <cstddef>

#include "eval/pawns.h"
#include "platform/fatal_error.h"
#include "platform/zeroed_memory.h"

namespace {

constexpr std::size_t PAWN_TABLE_BYTES = sizeof(PawnHashEntry) * PAWN_TABLE_ENTRIES;

// Every pawnless position has the same analysis; serving it from here keeps
// it apart from cleared slots, whose key 0 equals the pawnless key.
PawnHashEntry MakePawnlessEntry() {
  PawnHashEntry entry{};
  entry.fileFlags[WHITE] = entry.fileFlags[BLACK] = 0xFF;
  entry.stormA[WHITE] = entry.stormA[BLACK] = 30 + 30 + 20;
  entry.stormB[WHITE] = entry.stormB[BLACK] = 20 + 30 + 20;
  entry.centreClass = 1;
  return entry;
}
const PawnHashEntry pawnlessEntry = MakePawnlessEntry();

// For a thread index that has no table (fewer tables than threads).
thread_local PawnHashEntry scratchEntry;

}  // namespace

PawnHashEntry* pawnTables[MAX_PAWN_TABLES] = {};

void FreePawnTables() {
  for (PawnHashEntry*& table : pawnTables) {
    FreeZeroed(table, PAWN_TABLE_BYTES);
    table = nullptr;
  }
}

bool AllocPawnTables(int count) {
  FreePawnTables();
  count = std::clamp(count, 1, MAX_PAWN_TABLES);
  for (int i = 0; i < count; ++i) {
    // Zeroed pages, touched only as pawn structures arrive: a cleared slot.
    pawnTables[i] = static_cast<PawnHashEntry*>(AllocateZeroed(PAWN_TABLE_BYTES));
    PreferHugePages(pawnTables[i], PAWN_TABLE_BYTES);
    if (pawnTables[i] == nullptr) {
      FreePawnTables();
      FatalError("Out of memory for the pawn hash tables");
    }
  }
  return true;
}

const PawnHashEntry& AnalysedPawnEntry(const cPosition& position, int thread) {
  if (position.pieceCount[WHITE][PAWN] + position.pieceCount[BLACK][PAWN] == 0) return pawnlessEntry;
  PawnHashEntry* table = PawnTableOf(thread);
  PawnHashEntry& entry = table != nullptr ? table[position.pawnKey & (PAWN_TABLE_ENTRIES - 1)] : scratchEntry;
  if (table != nullptr && entry.pawnKey == position.pawnKey) return entry;
  AnalysePawns(position, entry);
  return entry;
}
