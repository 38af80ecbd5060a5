#include "search/order.h"

#include "board/exchange.h"
#include "board/line_sets.h"

std::atomic<u32> historyTable[2][4096];
ButterflyCounter butterflyCounters[14][64];

namespace {

// From x 64 + to (Square64), straight from the move word: the files stay in
// place or move down by 1 (from) bit, the ranks down by 1 (to) or 2 (from),
// over the 0x88 gap bits.
constexpr int HistoryIndex(MoveCode move) {
  return static_cast<int>((move & 7) | ((move >> 1) & 0x1F8) | ((move >> 2) & 0xE00));
}

constexpr bool HistoryIndexIsSquare64Pair() {
  for (int from = 0; from < 64; ++from)
    for (int to = 0; to < 64; ++to)
      if (HistoryIndex(MakeMoveCode(FromSquare64(from), FromSquare64(to), KING, QUEEN, ROOK)) != from * 64 + to)
        return false;
  return true;
}
static_assert(HistoryIndexIsSquare64Pair());

i32 Exchange(const cPosition& position, MoveCode move) {
  return EvaluateExchange(position, MoveFrom(move), MoveTo(move));
}

// Whether the move's exchange value may depend on the order of the piece
// lists. The exchange reads a list only to order two or more men of one
// code that stand on a line (or a knight's jump) to the target, the mover
// apart; everything else it takes from the board. A search below the node
// leaves the board as it was but not the lists: an unmade capture puts the
// piece back at the head of its list, and castling rebuilds them.
bool DependsOnListOrder(const cPosition& position, MoveCode move) {
  const int to = ToSquare64(MoveTo(move));
  const SquareSet others = ~SquareBit(MoveFrom(move));
  const SquareSet diagonals = lineSets[0][to] & others;
  const SquareSet straights = lineSets[1][to] & others;
  const SquareSet knights = knightTargets[to] & others;
  const u64* sets = position.pieceSets;
  SquareSet pairs = 0;
  for (const int base : {WHITE * 8, BLACK * 8}) {
    const SquareSet n = sets[base + KNIGHT] & knights;
    const SquareSet b = sets[base + BISHOP] & diagonals;
    const SquareSet r = sets[base + ROOK] & straights;
    const SquareSet q = sets[base + QUEEN] & (diagonals | straights);
    pairs |= (n & (n - 1)) | (b & (b - 1)) | (r & (r - 1)) | (q & (q - 1));
  }
  return pairs != 0;
}

}  // namespace

void ClearHistory() {
  for (auto& row : historyTable)
    for (auto& value : row) value.store(0, std::memory_order_relaxed);
}

void ClearButterflyCounters() {
  for (auto& row : butterflyCounters)
    for (auto& counter : row) {
      counter.good.store(0, std::memory_order_relaxed);
      counter.bad.store(0, std::memory_order_relaxed);
    }
}

u32 HistoryValue(Colour colour, MoveCode move) {
  return historyTable[colour][HistoryIndex(move)].load(std::memory_order_relaxed);
}

void AddHistory(Colour colour, MoveCode move, i32 depth) {
  std::atomic<u32>& entry = historyTable[colour][HistoryIndex(move)];
  u64 value = static_cast<u64>(entry.load(std::memory_order_relaxed)) + static_cast<u64>(depth > 0 ? depth : 0);
  if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  entry.store(static_cast<u32>(value), std::memory_order_relaxed);
  if (value < HISTORY_LIMIT) return;
  for (auto& row : historyTable)
    for (auto& cell : row) cell.store(cell.load(std::memory_order_relaxed) >> 1, std::memory_order_relaxed);
}

namespace {

// The keys of OrderMoves; with `defer`, captures that are not recaptures of
// the last move's piece keep KEY_PENDING when their exchange value cannot
// change with the order of the piece lists. Returns the first entry with the
// first move's bits.
template <bool defer>
MoveEntry* FillKeys(const cPosition& position, SearchStackEntry* stack, int ply, MoveCode first) {
  SearchStackEntry& e = stack[ply];
  const Square lastTo = MoveTo(stack[ply - 1].currentMove);
  const Colour side = static_cast<Colour>(position.sideToMove);
  const SearchStackEntry* grandparent = ply >= 2 ? &stack[ply - 2] : nullptr;
  MoveEntry* firstEntry = nullptr;
  // Target squares of the first move and the killers: a quiet move to any
  // other square can only take its history key.
  u64 specialTargets = 0;
  for (MoveCode special : {first, e.mateKiller, e.killer1, e.killer2})
    specialTargets |= u64{1} << ToSquare64(MoveTo(special));
  if (grandparent)
    specialTargets |= (u64{1} << ToSquare64(MoveTo(grandparent->killer1))) |
                      (u64{1} << ToSquare64(MoveTo(grandparent->killer2)));
  const std::atomic<u32>* history = historyTable[side];

  MoveEntry* const end = stack[ply + 1].moves;
  for (MoveEntry* entry = e.moves; entry < end; ++entry) {
    const MoveCode m = entry->move;
    const Square to = MoveTo(m);
    if (IsQuietMove(m) && ((specialTargets >> ToSquare64(to)) & 1) == 0) {
      entry->sortKey = static_cast<i32>(history[HistoryIndex(m)].load(std::memory_order_relaxed));
      continue;
    }
    const PieceType captured = MoveCaptured(m);
    i32 key;
    if (SameMoveBits(m, first)) {
      key = KEY_FIRST_MOVE;
      if (!firstEntry) firstEntry = entry;
      if (MoveTo(m) == lastTo && Exchange(position, m) > 0) e.recapture = true;
    } else if (m == e.mateKiller) {
      key = KEY_MATE_KILLER;
    } else if (MovePromotion(m) == QUEEN && Exchange(position, m) >= 0) {
      key = KEY_WINNING_CAPTURE + captured;
    } else if (captured != 0) {
      if (defer && MoveTo(m) != lastTo && !DependsOnListOrder(position, m)) {
        key = KEY_PENDING;
      } else {
        i32 s = Exchange(position, m);
        if (s > 0 && MoveTo(m) == lastTo) {
          key = KEY_WINNING_CAPTURE + s;
          e.recapture = true;
        } else {
          key = s >= 0 ? KEY_CAPTURE + s : s;
        }
      }
    } else if (m == e.killer1) {
      key = KEY_KILLER1;
    } else if (m == e.killer2) {
      key = KEY_KILLER2;
    } else if (grandparent && m == grandparent->killer1) {
      key = KEY_OLD_KILLER1;
    } else if (grandparent && m == grandparent->killer2) {
      key = KEY_OLD_KILLER2;
    } else {
      key = static_cast<i32>(HistoryValue(side, m));
    }
    entry->sortKey = key;
  }
  return firstEntry;
}

}  // namespace

void OrderMoves(const cPosition& position, SearchStackEntry* stack, int ply, MoveCode first) {
  FillKeys<false>(position, stack, ply, first);
}

MoveEntry* OrderMovesFirstApart(const cPosition& position, SearchStackEntry* stack, int ply, MoveCode first) {
  MoveEntry* firstEntry = FillKeys<true>(position, stack, ply, first);
  if (!firstEntry) FinishCaptureKeys(position, stack[ply].moves, stack[ply + 1].moves);
  return firstEntry;
}

void FinishCaptureKeys(const cPosition& position, MoveEntry* begin, MoveEntry* end) {
  for (MoveEntry* entry = begin; entry < end; ++entry) {
    if (entry->sortKey != KEY_PENDING) continue;
    const i32 s = Exchange(position, entry->move);
    entry->sortKey = s >= 0 ? KEY_CAPTURE + s : s;
  }
}

void OrderCaptures(const cPosition& position, SearchStackEntry* stack, int ply, MoveCode first) {
  SearchStackEntry& e = stack[ply];
  if (e.inCheck) {
    OrderMoves(position, stack, ply, first);
    return;
  }
  const Square lastTo = MoveTo(stack[ply - 1].currentMove);
  for (MoveEntry* entry = e.moves; entry < stack[ply + 1].moves; ++entry) {
    const MoveCode m = entry->move;
    const PieceType captured = MoveCaptured(m);
    const PieceType piece = MovePiece(m);
    i32 key;
    if (SameMoveBits(m, first)) {
      key = KEY_WINNING_CAPTURE;
    } else if (MovePromotion(m) == QUEEN && Exchange(position, m) >= 0) {
      key = KEY_QUIESCENCE_PROMOTION + captured;
    } else if (captured == 0) {
      key = 0;
    } else if (MoveTo(m) == lastTo) {
      key = KEY_QUIESCENCE_PROMOTION - piece;   // recapture: least valuable piece first
    } else {
      key = pieceValue[captured] - piece + KEY_QUIESCENCE_CAPTURE;
    }
    entry->sortKey = key;
  }
}
