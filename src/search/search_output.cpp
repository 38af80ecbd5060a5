/*
 * Formats and prints the search's info lines: FormatPvLine builds one variation line into a
 * bounded buffer through LineWriter, PrintPv supplies elapsed time and summed nodes, PrintMultiPv
 * sends the leading root moves through PrintPv, and PrintNodesInfo prints a throttled status line.
 */
#include "search/search_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/engine_params.h"
#include "board/fen.h"
#include "platform/output.h"
#include "search/hash.h"
#include "search/root_moves.h"
#include "search/score.h"
#include "search/search_globals.h"
#include "search/threads.h"
#include "search/time_manager.h"
#include "tablebases/nalimov.h"

namespace {

// Appends to the buffer, never past its end.
struct LineWriter {
  char* buffer;
  std::size_t size;
  std::size_t length = 0;

  void Add(const char* format, auto... values) {
    if (length >= size) return;
    int n = std::snprintf(buffer + length, size - length, format, values...);
    // snprintf returns the length it wanted to write, so length is capped at the terminator when
    // the text was cut short.
    if (n > 0) length = std::min(size - 1, length + static_cast<std::size_t>(n));
  }
};

}  // namespace

std::size_t FormatPvLine(char* buffer, std::size_t size, const MoveCode* pv, u32 depth, i32 score, u32 multiPv,
                         i64 elapsed, u64 nodes) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  // An empty line of length 0, which PrintPv does not print.
  if (depth > 60) return 0;
  LineWriter out{buffer, size};
  const unsigned long long time = static_cast<unsigned long long>(elapsed < 0 ? 0 : elapsed);
  const unsigned long long count = nodes;
  if (std::abs(score) < MATE_SHOWN) {
    // Scores are in 1/256 pawn, so 384 gives 384 * 100 / 256 = 150 centipawns.
    const int cp = score * 100 / 256;
    if (multiPv > 1)
      out.Add("info multipv %u depth %u  score cp %d time %llu nodes %llu ", multiPv, depth, cp, time, count);
    else
      out.Add("info depth %u score cp %d time %llu nodes %llu ", depth, cp, time, count);
  } else {
    // Moves from plies: MateIn(3) = 29997 gives (30001 - 29997) / 2 = 2, and MatedIn(2) = -29998
    // gives -1.
    const int mate = score > 0 ? (MATE_SCORE + 1 - score) / 2 : -((score + MATE_SCORE) / 2);
    if (multiPv > 1)
      out.Add("info multipv %u depth %u score mate %d time %llu nodes %llu ", multiPv, depth, mate, time, count);
    else
      out.Add("info depth %u score mate %d time %llu nodes %llu ", depth, mate, time, count);
  }
  // Skipped at zero elapsed time, where the division would fail.
  if (elapsed > 0) out.Add("nps %llu ", count * 1000 / time);
  out.Add("pv ");
  for (u32 i = 0; i < depth && i < 64; ++i) {
    if (pv[i] == MOVE_NONE || pv[i] == MOVE_NULL) break;
    char text[16];
    out.Add("%s ", FormatMove(pv[i], text));
  }
  out.Add("\n");
  return out.length;
}

void PrintPv(const MoveCode* pv, u32 depth, i32 score, u32 multiPv) {
  char line[2048];
  std::size_t length = FormatPvLine(line, sizeof line, pv, depth, score, multiPv, ElapsedMs(), NodeCount());
  if (length > 0) PrintRaw(line, length);
}

void PrintMultiPv() {
  // At least one line and no more than the root moves: a setting of 5 with 3 root moves prints 3.
  const int lines = std::min(std::max(engineParams.multiPvLines, 1), rootMoves.count);
  for (int k = 1; k <= lines; ++k) {
    const RootMove& entry = rootMoves.entries[k - 1];
    // Only results of this search: an entry not yet searched, or one that
    // failed low against the root bound, has no line to show.
    if (entry.iteration == 0 || entry.iteration > 60 || entry.bound != BOUND_EXACT) continue;
    PrintPv(entry.pv, entry.iteration, entry.score, static_cast<u32>(k));
  }
}

void PrintNodesInfo(i64 elapsed) {
  if (elapsed < 1000) {
    searchProgress.lastInfoTime = 0;
    return;
  }
  // Before the first second the mark is reset; afterwards a line goes out once 1000 ms have passed
  // since the last one.
  if (elapsed - searchProgress.lastInfoTime < 1000) return;
  const u64 nodes = NodeCount();
  LockGuard guard(outputLock);
  Print("info nodes %llu nps %llu time %llu hashfull %u tbhits %llu\n", static_cast<unsigned long long>(nodes),
        static_cast<unsigned long long>(nodes * 1000 / static_cast<u64>(elapsed)),
        static_cast<unsigned long long>(elapsed), theHash.HashFull(),
        static_cast<unsigned long long>(theNalimov.hitCount.load(std::memory_order_relaxed)));
  searchProgress.lastInfoTime = elapsed;
}
