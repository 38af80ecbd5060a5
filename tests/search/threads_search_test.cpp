// Whole searches with several threads, in process: legal answers, nodes
// shared with the workers below Max CPUs only, Max CPUs changed between
// searches, and mates and tactics that keep their answers with 8 threads.
#include <string>
#include <vector>

#include "board/engine_params.h"
#include "search/hash.h"
#include "search/search_globals.h"
#include "search/split.h"
#include "search/threads.h"
#include "threads_fixture.h"

namespace {

using ThreadsSearch = ThreadsTest;

const char* const MIDDLEGAME = "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1";

GoLimits Depth(u32 depth) {
  GoLimits limits;
  limits.depth = depth;
  return limits;
}

u64 WorkerNodes(int from, int to) {
  u64 sum = 0;
  for (int t = from; t < to; ++t) sum += threadCounters[t].nodes.load();
  return sum;
}

// One search with the given thread count: a legal answer; splits exactly
// when there are workers, no nodes from workers at or above Max CPUs. Returns
// the nodes of the workers below it (a helper that comes late to a split
// point may find no move left, so one search may show none).
u64 SearchWith(int cpus) {
  SCOPED_TRACE("Max CPUs " + std::to_string(cpus));
  engineParams.maxCpus = cpus;
  const u64 splitsBefore = SplitCount();
  SearchResult result = RunSearch(MIDDLEGAME, Depth(7));
  EXPECT_TRUE(IsLegalText(MIDDLEGAME, MoveText(result.bestMove))) << MoveText(result.bestMove);
  EXPECT_EQ(WorkerNodes(cpus, MAX_THREADS), 0u);
  if (cpus == 1) {
    EXPECT_EQ(SplitCount(), splitsBefore);
  } else {
    EXPECT_GT(SplitCount(), splitsBefore);
  }
  for (int t = 0; t < MAX_THREADS; ++t) EXPECT_EQ(splitPointCount[t].load(), 0) << "thread " << t;
  EXPECT_FALSE(threadSlots[0].idle.load());
  return WorkerNodes(1, cpus);
}

TEST_F(ThreadsSearch, TwoThreeAndEightThreadsAnswerLegallyAndShareTheNodes) {
  u64 workerNodes = 0;
  for (int cpus : {2, 3, 8}) workerNodes += SearchWith(cpus);
  EXPECT_GT(workerNodes, 0u);
}

TEST_F(ThreadsSearch, MaxCpusChangedBetweenSearches) {
  u64 workerNodes = 0;
  for (int cpus : {8, 1, 3, 2, 1, 8}) workerNodes += SearchWith(cpus);
  EXPECT_GT(workerNodes, 0u);
}

struct Puzzle {
  const char* fen;
  const char* best;
  const char* score;   // text of the final score, empty when any
};

const Puzzle PUZZLES[] = {
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "d5f6", "score mate 2"},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6", "score mate 2"},
    {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", "h6h7", "score mate 2"},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", "c6c4", "score mate 2"},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", "score mate 1"},
    {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1", "d6d1", "score mate 3"},
    {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", "e3g3", ""},
};

TEST_F(ThreadsSearch, MatesAndTacticsKeepTheirAnswersWithEightThreads) {
  engineParams.maxCpus = 8;
  for (const Puzzle& puzzle : PUZZLES) {
    SCOPED_TRACE(puzzle.fen);
    theHash.Clear();
    SearchResult result = RunSearch(puzzle.fen, Depth(7));
    EXPECT_EQ(MoveText(result.bestMove), puzzle.best);
    ASSERT_FALSE(result.pvLines().empty());
    const std::string last = result.pvLines().back();
    if (*puzzle.score) {
      EXPECT_NE(last.find(std::string(puzzle.score) + " "), std::string::npos) << last;
    }
  }
}

}  // namespace
