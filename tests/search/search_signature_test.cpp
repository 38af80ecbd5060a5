// The search signature: the 35 bench positions searched to a fixed depth on
// one thread, each with a cleared hash, must visit exactly the recorded
// number of nodes and answer the recorded moves. Speed work and refactoring
// keep it; a change that alters it changes the search tree.
#include <string>

#include "common/effort.h"
#include "search/hash.h"
#include "search/search_globals.h"
#include "search_fixture.h"
#include "uci/bench.h"

namespace {

constexpr u32 SIGNATURE_DEPTH = 8;

using SearchSignatureTest = SearchTest;

TEST_F(SearchSignatureTest, BenchPositionsAtFixedDepth) {
  if (!FULL_EFFORT) GTEST_SKIP() << "recorded for optimised builds without sanitizers";
  GoLimits limits;
  limits.depth = SIGNATURE_DEPTH;
  u64 totalNodes = 0;
  std::string moves;
  for (const BenchPosition& bench : benchPositions) {
    // King safety weights depend on the side to move at the root.
    SetSearchDefaults(static_cast<Colour>(LoadFen(bench.fen).sideToMove));
    theHash.Clear();
    const SearchResult result = RunSearch(bench.fen, limits);
    totalNodes += NodeCount();
    if (!moves.empty()) moves += ' ';
    moves += MoveText(result.bestMove);
  }
  EXPECT_EQ(totalNodes, 3323283u);
  EXPECT_EQ(moves,
            "a1c1 d6b4 g1g3 b8c6 c8c7 e6e5 c3e2 h4f5 f4d5 c6d4 h3h4 d6b4 c3a2 f3e5 c4d6 h5h7 f6f3 e5f6 h3h7 c2e4 "
            "b7e4 d5f6 a2d2 g3b3 e1h4 c3e2 f5f6 f4f5 c6b7 a4a3 e1d1 e5d3 a5a6 f2e3 f4g5");
}

}  // namespace
