// Perft speed of the board code: start position to depth 6 and Kiwipete to
// depth 5, one thread. Leaves are counted from the legal move list.
#include <cstdio>

#include "board/fen.h"
#include "board/init.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "platform/clock.h"

namespace {

MoveEntry* LegalMoves(cPosition& position, MoveEntry* list) {
  if (position.checkerCount != 0) return GenerateEvasions(position, list);
  MoveEntry* end = GenerateMoves(position, list);
  MoveEntry* out = list;
  for (MoveEntry* e = list; e != end; ++e)
    if (MoveIsEnPassant(e->move) ? IsLegalByMake(position, e->move) : IsLegal(position, e->move)) *out++ = *e;
  return out;
}

u64 Perft(cPosition& position, int depth) {
  MoveEntry list[MAX_MOVES];
  MoveEntry* end = LegalMoves(position, list);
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

void Run(const char* name, const char* fen, int depth) {
  if (!SetFen(fen)) return;
  cPosition position;
  CopyPosition(position, rootPosition);
  std::int64_t start = ClockMs();
  u64 nodes = Perft(position, depth);
  std::int64_t ms = ClockMs() - start;
  if (ms < 1) ms = 1;
  std::printf("%-15s depth %d  nodes %12llu  time %6lld ms  %6.2f Mnodes/s\n", name, depth,
              static_cast<unsigned long long>(nodes), static_cast<long long>(ms),
              static_cast<double>(nodes) / static_cast<double>(ms) / 1000.0);
}

}  // namespace

int main() {
  InitBoardTables();
  Run("start position", START_FEN, 6);
  Run("Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5);
  return 0;
}
