/*
 * Counts the leaves of the legal move tree: each ply filters the generated moves, then makes them,
 * recurses and unmakes them on one shared position.
 */
#include "board/perft.h"

#include "board/make_move.h"
#include "board/movegen.h"

MoveEntry* GenerateLegalMoves(cPosition& position, MoveEntry* list) {
  if (position.checkerCount != 0) return GenerateEvasions(position, list);
  MoveEntry* end = GenerateMoves(position, list);
  // Legal entries are packed to the front in place; out never passes e, so no unread entry is
  // overwritten.
  MoveEntry* out = list;
  for (MoveEntry* e = list; e != end; ++e)
    if (MoveIsEnPassant(e->move) ? IsLegalByMake(position, e->move) : IsLegal(position, e->move)) *out++ = *e;
  return out;
}

u64 Perft(cPosition& position, int depth) {
  MoveEntry list[MAX_MOVES];
  MoveEntry* end = GenerateLegalMoves(position, list);
  // At depth 1 or less the list length is the answer, and no move is made.
  if (depth <= 1) return static_cast<u64>(end - list);
  u64 nodes = 0;
  for (MoveEntry* e = list; e != end; ++e) {
    MoveUndo undo;
    MakeMove(position, e->move, undo);
    nodes += Perft(position, depth - 1);
    UnmakeMove(position, e->move, undo);
  }
  return nodes;
}
