// Move ordering: sort keys for the moves of a node, the pick of the next
// move, and the two learning tables (history, butterfly counters).
#pragma once
#include <atomic>

#include "board/position.h"
#include "search/search_stack.h"

// Sort keys.
constexpr i32 KEY_FIRST_MOVE = 1000000000;
constexpr i32 KEY_MATE_KILLER = 999999999;
constexpr i32 KEY_WINNING_CAPTURE = 100000000;
constexpr i32 KEY_CAPTURE = 90000000;
constexpr i32 KEY_KILLER1 = 90000000;
constexpr i32 KEY_KILLER2 = 89999999;
constexpr i32 KEY_OLD_KILLER1 = 89999998;
constexpr i32 KEY_OLD_KILLER2 = 89999997;
constexpr i32 KEY_QUIESCENCE_PROMOTION = 10000000;
constexpr i32 KEY_QUIESCENCE_CAPTURE = 9000000;
constexpr i32 KEY_SELECTION_FLOOR = -10000000;
constexpr i32 KEY_PENDING = -2000000000;   // a capture whose exchange key is still to come

// History of quiet cut-off moves, by colour and from x 64 + to (Square64);
// halved as a whole when one entry reaches the smallest killer key.
constexpr u32 HISTORY_LIMIT = 89999997;
extern std::atomic<u32> historyTable[2][4096];

// Per piece code - 1 and target square: quiet cut-offs (good) and quiet
// moves tried in vain before one (bad).
struct ButterflyCounter {
  std::atomic<u32> good;
  std::atomic<u32> bad;
};
extern ButterflyCounter butterflyCounters[14][64];

void ClearHistory();
void ClearButterflyCounters();
u32 HistoryValue(Colour colour, MoveCode move);
void AddHistory(Colour colour, MoveCode move, i32 depth);

// Fill the sort keys of the ply's list (stack[ply].moves up to stack[ply+1].moves).
void OrderMoves(const cPosition& position, SearchStackEntry* stack, int ply, MoveCode first);
// The same, except that when `first` is in the list the exchange keys of the
// captures that cannot set the recapture flag are left KEY_PENDING, for
// FinishCaptureKeys once the first move has not cut off, where their values
// depend on the board alone: the first move's search leaves the board as it
// was but may change the order of the piece lists. Returns the entry that
// the pick would take first (the earliest with the first move's bits), or
// nullptr, and then every key is final.
MoveEntry* OrderMovesFirstApart(const cPosition& position, SearchStackEntry* stack, int ply, MoveCode first);
// The exchange keys left pending in [begin, end).
void FinishCaptureKeys(const cPosition& position, MoveEntry* begin, MoveEntry* end);
void OrderCaptures(const cPosition& position, SearchStackEntry* stack, int ply, MoveCode first);
// The next move (best key first while select is set), or 0 when none is left.
// Inline: it runs for every move of every node.
inline MoveCode PickNextMove(MoveEntry*& cursor, MoveEntry* end, bool select) {
  if (!select) return (cursor++)->move;
  if (cursor >= end) return 0;
  MoveEntry* best = nullptr;
  i32 bestKey = KEY_SELECTION_FLOOR;
  // Without branches: which entry wins is a coin toss to the predictor.
  for (MoveEntry* entry = cursor; entry < end; ++entry) {
    const i32 key = entry->sortKey;
    const bool better = key > bestKey;
    bestKey = better ? key : bestKey;
    best = better ? entry : best;
  }
  if (!best) return 0;
  MoveEntry chosen = *best;
  *best = *cursor;
  *cursor = chosen;
  return (cursor++)->move;
}

// Whether a move's to/from/promotion equal those of `first` (a move from the
// table carries only those bits); MOVE_NONE and MOVE_NULL match nothing.
inline bool SameMoveBits(MoveCode move, MoveCode first) {
  return first != MOVE_NONE && first != MOVE_NULL && ((move ^ first) & 0x1FFFF) == 0;
}
// No promotion and no capture: both fields zero, tested at once.
inline bool IsQuietMove(MoveCode move) { return (move & ((7u << 14) | (7u << 20))) == 0; }
