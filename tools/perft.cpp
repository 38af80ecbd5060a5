// Developer tool: counts the leaf nodes of the legal move tree.
//   perft [--chess960] [--bench] "<FEN>" <depth>
// One line "<move>: <count>" per legal root move, then "Nodes searched: <n>".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/engine_params.h"
#include "board/fen.h"
#include "board/init.h"
#include "board/make_move.h"
#include "board/perft.h"
#include "platform/clock.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: perft [--chess960] [--bench] \"<FEN>\" <depth>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool bench = false;
  const char* fen = nullptr;
  const char* depthText = nullptr;
  // Flags may come in any order; the first bare argument is taken as the FEN, the second as the
  // depth, and any further one prints usage.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--chess960") == 0)
      engineParams.chess960 = 1;
    else if (std::strcmp(argv[i], "--bench") == 0)
      bench = true;
    else if (fen == nullptr)
      fen = argv[i];
    else if (depthText == nullptr)
      depthText = argv[i];
    else
      return Usage();
  }
  if (fen == nullptr || depthText == nullptr) return Usage();
  char* rest = nullptr;
  long depth = std::strtol(depthText, &rest, 10);
  // The rest pointer must reach the end, so text such as "5x" fails; an empty depth parses as 0
  // and fails the range 1..20.
  if (*rest != '\0' || depth < 1 || depth > 20) return Usage();

  // Tables are built before SetFen and move generation use them.
  InitBoardTables();
  if (!SetFen(fen)) return 1;

  cPosition& position = rootPosition;
  long long start = static_cast<long long>(ClockMs());
  MoveEntry list[MAX_MOVES];
  MoveEntry* end = GenerateLegalMoves(position, list);
  u64 total = 0;
  char text[8];
  // Root moves are expanded here so each gets its own count; at depth 1 every legal move counts as
  // one node and is never made.
  for (MoveEntry* e = list; e != end; ++e) {
    u64 nodes = 1;
    if (depth > 1) {
      MoveUndo undo;
      MakeMove(position, e->move, undo);
      nodes = Perft(position, static_cast<int>(depth - 1));
      // Unmaking restores the position before the next root move is tried.
      UnmakeMove(position, e->move, undo);
    }
    total += nodes;
    std::printf("%s: %llu\n", FormatMove(e->move, text), static_cast<unsigned long long>(nodes));
  }
  std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
  if (bench) {
    long long ms = static_cast<long long>(ClockMs()) - start;
    // The clamp keeps the division defined for runs under 1 ms; for example 500000 nodes in 250 ms
    // gives 2000000 nodes per second.
    if (ms < 1) ms = 1;
    std::printf("Time: %lld ms\nNodes per second: %llu\n", ms,
                static_cast<unsigned long long>(total * 1000 / static_cast<u64>(ms)));
  }
  return 0;
}
