// Perft speed of the board code: start position to depth 6 and Kiwipete to
// depth 5, one thread. Leaves are counted from the legal move list.
#include <cstdio>

#include "board/fen.h"
#include "board/init.h"
#include "board/perft.h"
#include "platform/clock.h"

namespace {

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
