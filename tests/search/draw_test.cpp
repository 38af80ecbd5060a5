// Draw tests: the 50-move rule (with its check exception), insufficient
// material and repetition within both counters.
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "search/draw.h"
#include "search_fixture.h"

namespace {

using DrawTest = SearchTest;

// The position after playing the moves from the FEN.
cPosition Play(const std::string& fen, const std::vector<std::string>& moves) {
  EXPECT_TRUE(SetFen(fen.c_str()));
  for (const std::string& text : moves) {
    MoveCode move = ParseMove(text.c_str());
    EXPECT_NE(move, MOVE_NULL) << text;
    MoveUndo undo;
    MakeMove(rootPosition, move, undo);
  }
  cPosition position{};
  CopyPosition(position, rootPosition);
  return position;
}

TEST_F(DrawTest, RulesTable) {
  const struct {
    const char* fen;
    bool draw;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - - 101 120", true},    // past the 50-move limit
      {"4k3/8/8/8/8/8/8/R3K3 w - - 100 120", true},    // exactly 100, not in check
      {"4k3/8/8/8/8/8/8/4K2r w - - 100 120", false},   // exactly 100 in check: play on
      {"4k3/8/8/8/8/8/8/4K2r w - - 99 120", false},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},         // bare kings
      {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},        // a lone bishop
      {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", true},        // a lone knight
      {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},      // two knights: 1536
      {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", false},      // a pawn
      {"4kb2/8/8/8/8/8/8/3BK3 w - - 0 1", false},      // bishop each: 1536
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDraw(LoadFen(c.fen)), c.draw) << c.fen;
}

TEST_F(DrawTest, RepetitionSeenOnlyWithinBothCounters) {
  const char* fen = "4k1n1/pppp4/8/8/8/8/PPPP4/4K1N1 w - - 0 1";
  const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  // Back where it started after four plies: exactly halfMoveClock plies
  // back, which the test does not reach.
  EXPECT_FALSE(IsDraw(Play(fen, cycle)));
  std::vector<std::string> twice = cycle;
  twice.insert(twice.end(), cycle.begin(), cycle.end());
  EXPECT_TRUE(IsDraw(Play(fen, twice)));
  // One cycle plus a move each: the position after g1f3 g8f6 is repeated.
  std::vector<std::string> again = cycle;
  again.push_back("g1f3");
  again.push_back("g8f6");
  EXPECT_TRUE(IsDraw(Play(fen, again)));
  // A pawn move in between resets the clock: the earlier occurrence is out of reach.
  std::vector<std::string> reset = {"g1f3", "g8f6", "f3g1", "f6g8", "a2a3", "a7a6", "g1f3", "g8f6", "f3g1", "f6g8"};
  EXPECT_FALSE(IsDraw(Play(fen, reset)));
}

}  // namespace
