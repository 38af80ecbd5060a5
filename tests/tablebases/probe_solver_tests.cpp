// The three-man tables solved by retrograde analysis: known facts, a check of
// every value against its successors, and the files through the index
// functions.
#include <gtest/gtest.h>

#include "tablebases/support/three_man_tables.h"

namespace {

using tbtest::Extra;
using tbtest::Solved;
using tbtest::ThreeManTable;

TEST(ProbeSolver, LongestMatesOfKqkAndKrk) {
  EXPECT_EQ(Solved().kqk.LongestWin(WHITE), 10);
  EXPECT_EQ(Solved().krk.LongestWin(WHITE), 16);
  // With Black to move the longest defences are as long.
  EXPECT_EQ(Solved().kqk.LongestWin(BLACK), 10);
  EXPECT_EQ(Solved().krk.LongestWin(BLACK), 16);
}

// Every value agrees with the values one move later, recomputed forwards.
TEST(ProbeSolver, EveryValueFollowsFromItsSuccessors) {
  for (Extra extra : {Extra::Queen, Extra::Rook, Extra::Pawn}) {
    const ThreeManTable& t = Solved().Table(extra);
    int checked = 0;
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; ++bk)
        for (int x = 0; x < 64; ++x) {
          if (t.Legal(wk, bk, x, WHITE)) {
            int best = -1;
            auto consider = [&](i16 v) {
              if (v >= 0 && (best < 0 || v + 1 < best)) best = v + 1;
            };
            t.WhiteMoves(wk, bk, x, [&](int nwk, int nx) { consider(t.Value(nwk, bk, nx, BLACK)); },
                         [&](int square) {
                           consider(Solved().kqk.Value(wk, bk, square, BLACK));
                           consider(Solved().krk.Value(wk, bk, square, BLACK));
                         });
            ASSERT_EQ(t.Value(wk, bk, x, WHITE), best < 0 ? tbtest::DRAW_OR_UNKNOWN : best);
            ++checked;
          }
          if (t.Legal(wk, bk, x, BLACK)) {
            int moves = 0, longest = 0;
            bool escapes = false;
            const bool capture = t.BlackMoves(wk, bk, x, [&](int nbk) {
              ++moves;
              const i16 v = t.Value(wk, nbk, x, WHITE);
              if (v < 0) escapes = true;
              else if (v > longest) longest = v;
            });
            i16 expected = tbtest::DRAW_OR_UNKNOWN;
            if (!capture && !escapes) {
              if (moves > 0) expected = static_cast<i16>(longest);
              else if (t.Attacks(x, bk, wk)) expected = 0;
            }
            ASSERT_EQ(t.Value(wk, bk, x, BLACK), expected);
          }
        }
    EXPECT_GT(checked, 100000);
  }
}

int Square(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// King and pawn against king: wins and draws as another engine's KPK knowledge gives them.
TEST(ProbeSolver, KingAndPawnWinsAndDraws) {
  struct Case {
    const char *wk, *x, *bk;
    Colour stm;
    bool win;
  };
  const Case cases[] = {
      {"e6", "e5", "e8", WHITE, true},    // king on the sixth in front of its pawn
      {"e6", "e5", "e8", BLACK, true},
      {"f6", "f5", "f8", WHITE, true},
      {"e5", "e4", "e7", WHITE, false},   // Black keeps the opposition
      {"e5", "e4", "e7", BLACK, true},
      {"b3", "b2", "b6", WHITE, true},    // a spare pawn move wins the opposition
      {"b3", "b2", "b6", BLACK, false},
      {"e1", "e2", "e8", WHITE, true},
      {"c6", "c7", "c8", WHITE, true},
      {"g6", "h5", "h8", WHITE, false},   // rook's pawn, the lone king in the corner
      {"b6", "a6", "b8", WHITE, false},
      {"b6", "a2", "a8", WHITE, false},
      {"a1", "a2", "c5", WHITE, false},
      {"d6", "d7", "d8", BLACK, false},   // stalemate
      {"a1", "e5", "h8", WHITE, false},   // inside the square of the pawn
  };
  for (const Case& c : cases) {
    const i16 v = Solved().kpk.Value(Square(c.wk), Square(c.bk), Square(c.x), c.stm);
    EXPECT_EQ(v >= 0, c.win) << c.wk << c.x << c.bk << " " << c.stm;
  }
}

// Every legal position maps below its side's entry count, and positions that
// share an entry number have the same value.
TEST(ProbeSolver, TableFilesHaveNoConflictsAndKnownSizes) {
  EXPECT_EQ(Solved().conflicts, 0);
  EXPECT_EQ(Solved().files.at("kqk.nbw").size(), 25629u);
  EXPECT_EQ(Solved().files.at("kqk.nbb").size(), 28644u);
  EXPECT_EQ(Solved().files.at("krk.nbw").size(), 27030u);
  EXPECT_EQ(Solved().files.at("kpk.nbw").size(), 81664u);
  EXPECT_EQ(Solved().files.at("kpk.nbb").size(), 84012u);
}

}  // namespace
