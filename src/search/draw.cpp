/*
 * Scores a position as drawn by the half-move clock, by no material or little pawnless material,
 * or when its key recurs an even number of plies back within the clock.
 */
#include "search/draw.h"

#include <algorithm>

#include "board/movegen.h"

bool IsDraw(const cPosition& position) {
  if (position.halfMoveClock > 100) return true;
  // At exactly 100, a position in check falls through to the later tests.
  if (position.halfMoveClock == 100 && !IsInCheck(position)) return true;

  const i32 white = position.material[WHITE], black = position.material[BLACK];
  if (white == 0 && black == 0) return true;
  if (position.pieceCount[WHITE][PAWN] == 0 && position.pieceCount[BLACK][PAWN] == 0 && white + black < 1280)
    return true;

  // Same side to move every two plies; the distance stays below both counters.
  const u32 ply = position.gamePly;
  const u32 reach = std::min(ply, position.halfMoveClock);
  for (u32 back = 2; back < reach; back += 2) {
    const u32 index = ply - back;
    if (index >= static_cast<u32>(KEY_HISTORY_SIZE)) continue;
    if (position.keyHistory[index] == position.key) return true;
  }
  return false;
}
