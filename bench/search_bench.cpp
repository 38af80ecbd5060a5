// Nodes per second of one-thread searches over the bench positions.
// Usage: search_bench [depth [reference_nps]]   (default 10)
// Prints the search signature (total nodes and the best moves; at depth 8
// they must equal the signature test's) and the speed relative to a
// reference figure: by default the one-thread speed measured at depth 10 on
// the 8-core development machine before the speed work began.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/fen.h"
#include "board/init.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "search/hash.h"
#include "search/search_globals.h"
#include "search/search_start.h"
#include "uci/bench.h"
#include "uci/options.h"

constexpr u64 REFERENCE_NPS = 1122144;

int main(int argc, char** argv) {
  const u32 depth = argc > 1 ? static_cast<u32>(std::atoi(argv[1])) : 10;
  const u64 referenceNps = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : REFERENCE_NPS;
  InitBoardTables();
  InitKingSafety();
  AllocPawnTables(8);
  theHash.Resize(64);
  theOptions.DeclareTuningKeys();
  theOptions.DeclareUciOptions();
  theOptions.SetOptionText("Max CPUs", "1");
  theOptions.SetOptionText("OwnBook", "false");
  int silent[2];
  if (::pipe(silent) == 0) SetInputDescriptor(silent[0]);   // polls find no command

  // The searches' own lines go to /dev/null; the figures to the real output.
  const int out = ::dup(STDOUT_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  std::FILE* report = ::fdopen(out, "w");

  u64 totalNodes = 0;
  std::string moves;
  i64 totalMs = 0;
  std::fprintf(report, "one thread, depth %u, 64 MB hash cleared per position\n", depth);
  for (const BenchPosition& bench : benchPositions) {
    const char* fen = bench.fen;
    SetFen(fen);
    theOptions.ApplyOptions(static_cast<Colour>(rootPosition.sideToMove));
    theHash.Clear();
    GoLimits limits;
    limits.depth = depth;
    ::dup2(null, STDOUT_FILENO);
    ResetSearch();
    const i64 start = ClockMs();
    SearchWithLimits(limits, nullptr);
    const i64 elapsed = ClockMs() - start;
    ::dup2(out, STDOUT_FILENO);
    currentSearchState = SEARCH_IDLE;
    const u64 nodes = NodeCount();
    char text[16];
    if (!moves.empty()) moves += ' ';
    moves += FormatMove(searchProgress.bestMove, text);
    totalNodes += nodes;
    totalMs += elapsed;
    std::fprintf(report, "%-70s %10llu nodes %6lld ms %8llu nps\n", fen, static_cast<unsigned long long>(nodes),
                 static_cast<long long>(elapsed),
                 static_cast<unsigned long long>(elapsed > 0 ? nodes * 1000 / static_cast<u64>(elapsed) : 0));
  }
  std::fprintf(report, "total %llu nodes in %lld ms: %llu nodes/second\n", static_cast<unsigned long long>(totalNodes),
               static_cast<long long>(totalMs),
               static_cast<unsigned long long>(totalMs > 0 ? totalNodes * 1000 / static_cast<u64>(totalMs) : 0));
  std::fprintf(report, "signature: %llu nodes, best moves %s\n", static_cast<unsigned long long>(totalNodes),
               moves.c_str());
  if (totalMs > 0 && referenceNps > 0)
    std::fprintf(report, "speed: %.2fx the reference %llu nodes/second\n",
                 static_cast<double>(totalNodes) * 1000.0 / static_cast<double>(totalMs) / static_cast<double>(referenceNps),
                 static_cast<unsigned long long>(referenceNps));
  std::fclose(report);
  return 0;
}
