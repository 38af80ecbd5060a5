// The butterfly counts of a cut-off: good for a quiet cut-off move, bad for
// the quiet moves tried before the last one in the node's list, which after
// a split is the owner's last move before it, not the helper's cut-off move.
#include <string>
#include <vector>

#include "board/fen.h"
#include "search/alphabeta.h"
#include "search/order.h"
#include "search_fixture.h"

namespace {

const char* const MIDDLEGAME = "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1";

struct CutOffCase {
  const char* name;
  std::vector<const char*> tried;   // the node's tried moves, in order
  const char* best;
  std::vector<const char*> good;
  std::vector<const char*> bad;
};

const CutOffCase CASES[] = {
    {"one thread: the cut-off move last", {"a1b1", "e4c5", "d3e2", "e4d2"}, "e4d2", {"e4d2"}, {"a1b1", "d3e2"}},
    {"a helper's move after the split", {"a1b1", "d3e2"}, "c2c3", {"c2c3"}, {"a1b1"}},
    {"a capture cuts off", {"a1b1", "e4c5"}, "e4c5", {}, {}},
    {"no best move", {"a1b1", "d3e2"}, nullptr, {}, {}},
};

using CutOffCountsTest = SearchTest;

TEST_F(CutOffCountsTest, GoodForTheQuietCutOffBadForQuietMovesBeforeTheLastTried) {
  const cPosition position = LoadFen(MIDDLEGAME);
  const char* const all[] = {"a1b1", "e4c5", "d3e2", "e4d2", "c2c3"};
  auto counter = [&](MoveCode move) -> ButterflyCounter& {
    return butterflyCounters[position.at(MoveFrom(move)) - 1][ToSquare64(MoveTo(move))];
  };
  auto listed = [](const std::vector<const char*>& texts, const char* text) {
    for (const char* t : texts)
      if (std::string(t) == text) return 1u;
    return 0u;
  };
  for (const CutOffCase& c : CASES) {
    SCOPED_TRACE(c.name);
    ClearButterflyCounters();
    std::vector<MoveCode> tried;
    for (const char* text : c.tried) tried.push_back(ParseMove(text));
    CountCutOff(position, c.best ? ParseMove(c.best) : MOVE_NONE, tried.data(), static_cast<int>(tried.size()));
    for (const char* text : all) {
      SCOPED_TRACE(text);
      const MoveCode move = ParseMove(text);
      ASSERT_NE(move, 0u);
      EXPECT_EQ(counter(move).good.load(), listed(c.good, text));
      EXPECT_EQ(counter(move).bad.load(), listed(c.bad, text));
    }
  }
  ClearButterflyCounters();
}

}  // namespace
