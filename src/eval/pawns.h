// Pawn structure and the per-thread pawn hash tables.
#pragma once
#include "board/position.h"
#include "platform/prefetch.h"

constexpr int PAWN_TABLE_ENTRIES = 65536;   // per thread, found by the low 16 bits of the pawn key
constexpr int MAX_PAWN_TABLES = 8;

// The analysis of one pawn configuration. Storm sums are 16-bit so that
// several advanced pawns on a half-open wing cannot wrap.
struct PawnHashEntry {
  u64 pawnKey;
  i16 structureMiddle[2];
  i16 structureEnd[2];
  u8 passedSquares[2][8];   // in pawn-list order, ended by 0 when fewer than 8
  u8 fileFlags[2];          // bit f: the colour has no pawn on file f
  i16 stormA[2];            // against the king side (files f, g, h)
  i16 stormB[2];            // against the queen side (files a, b, c)
  u8 spaceCount[2];         // 0..24
  u8 centreClass;           // 1..6; 0 only in a cleared slot
};

// Frees every table, then allocates and clears tables 0..count-1 (count is
// held to 1..8). Running out of memory here is fatal: a "*** " line and exit
// status 1, so a true result is the only one a caller ever sees.
bool AllocPawnTables(int count);
void FreePawnTables();

// The threads' tables, null where none is allocated.
extern PawnHashEntry* pawnTables[MAX_PAWN_TABLES];

inline PawnHashEntry* PawnTableOf(int thread) {
  return static_cast<unsigned>(thread) < MAX_PAWN_TABLES ? pawnTables[thread] : nullptr;
}

// EvaluatePawns when the table does not hold the configuration (or there is
// no table, or no pawn).
const PawnHashEntry& AnalysedPawnEntry(const cPosition& position, int thread);

// The entry of the position's pawns in the thread's table, computed on a
// miss; valid until the same thread evaluates another configuration that
// shares the slot. A position without pawns always gets the computed
// pawnless entry (never a cleared slot). A thread without a table gets a
// fresh, uncached analysis. The hit is inline: it is most calls.
inline const PawnHashEntry& EvaluatePawns(const cPosition& position, int thread) {
  const PawnHashEntry* table = PawnTableOf(thread);
  if (table != nullptr && position.pieceCount[WHITE][PAWN] + position.pieceCount[BLACK][PAWN] != 0) {
    const PawnHashEntry& entry = table[position.pawnKey & (PAWN_TABLE_ENTRIES - 1)];
    if (entry.pawnKey == position.pawnKey) return entry;
  }
  return AnalysedPawnEntry(position, thread);
}

// Starts loading the thread's entry for the position's pawns ahead of
// EvaluatePawns. An entry may straddle two cache lines.
inline void PrefetchPawnEntry(const cPosition& position, int thread) {
  const PawnHashEntry* table = PawnTableOf(thread);
  if (table == nullptr) return;
  const char* entry = reinterpret_cast<const char*>(&table[position.pawnKey & (PAWN_TABLE_ENTRIES - 1)]);
  PrefetchLine(entry);
  PrefetchLine(entry + sizeof(PawnHashEntry) - 1);
}
// The full analysis into entry, without any table (the miss path).
void AnalysePawns(const cPosition& position, PawnHashEntry& entry);

bool IsPassedPawn(const cPosition& position, Square p, Colour c);
bool IsCandidatePasser(const cPosition& position, Square p, Colour c);
