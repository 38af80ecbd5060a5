// Weighing the book moves of a position and answering with one.
#include "board/make_move.h"
#include "board/movegen.h"
#include "book/book.h"

u64 cBook::MoveWeight(MoveCode move, u8 annotation, bool& recommended) {
  recommended = false;
  // The successor is looked up with the move made; a move that cannot be
  // made legally has no successor in any sound book.
  if (move == 0 || rootPosition.gamePly + 1 >= KEY_HISTORY_SIZE || !IsLegalByMake(rootPosition, move)) return 0;

  MoveUndo undo;
  MakeMove(rootPosition, move, undo);
  BookEntry successor;
  const bool found = ProbePosition(successor);
  UnmakeMove(rootPosition, move, undo);
  if (!found) return 0;

  // Counts of the successor are seen from the opponent: losses are ours won.
  const i64 games = static_cast<i64>(successor.wins) + successor.losses + successor.draws;
  i64 weight = games > 0 ? (2 * static_cast<i64>(successor.losses) + successor.draws) * 10000 / games : 0;

  if (successor.recommendation == BOOK_NEVER_PLAY)
    weight = 0;
  else
    recommended = successor.recommendation >= BOOK_RECOMMENDED;

  switch (annotation) {
    case 1: weight *= 8; break;
    case 2:
    case 4:
      weight = 0;
      recommended = false;
      break;
    case 3: weight *= 32; break;
    case 5:
      weight /= 2;
      recommended = false;
      break;
    case 6:
      weight /= 8;
      recommended = false;
      break;
    case 8: weight = 2147483647; break;
    default: break;
  }
  return static_cast<u64>(weight);
}

bool cBook::ChooseMove(const BookEntry& entry, MoveCode& chosen) {
  chosen = 0;
  MoveCode moves[BOOK_MAX_MOVES];
  u64 weights[BOOK_MAX_MOVES];
  bool recommended[BOOK_MAX_MOVES];
  bool anyRecommended = false;
  const int count = entry.moveCount < 0 ? 0 : entry.moveCount > BOOK_MAX_MOVES ? BOOK_MAX_MOVES : entry.moveCount;

  for (int i = 0; i < count; ++i) {
    moves[i] = DecodeMove(entry.moveBytes[2 * i]);
    weights[i] = MoveWeight(moves[i], entry.moveBytes[2 * i + 1], recommended[i]);
    anyRecommended = anyRecommended || recommended[i];
  }
  u64 total = 0;
  for (int i = 0; i < count; ++i) {
    if (anyRecommended && !recommended[i]) weights[i] = 0;
    total += weights[i];
  }
  // The weights only decide whether the book answers; the answer is the
  // entry's first move.
  if (total == 0) return false;
  chosen = moves[0];
  return true;
}

MoveCode cBook::GetBookMove() {
  if (!IsOpen() || rootPosition.gamePly + 1 >= KEY_HISTORY_SIZE) return 0;
  BookEntry entry;
  MoveCode chosen = 0;
  if (!ProbePosition(entry) || !ChooseMove(entry, chosen) || chosen == 0) return 0;
  return IsLegalByMake(rootPosition, chosen) ? chosen : 0;
}
