// The principal-variation line in its centipawn, mate and MultiPV forms.
#include <gtest/gtest.h>

#include <string>

#include "board/init.h"
#include "search/search_output.h"

namespace {

// Formats into a 1024-byte stack buffer and builds the string from the returned length, so a line
// that FormatPvLine declines to print comes back as the empty string.
std::string Format(const MoveCode* pv, u32 depth, i32 score, u32 multiPv, i64 elapsed, u64 nodes) {
  char buffer[1024];
  std::size_t length = FormatPvLine(buffer, sizeof buffer, pv, depth, score, multiPv, elapsed, nodes);
  return std::string(buffer, length);
}

TEST(PvFormat, ScoreFormsTable) {
  InitBoardTables();
  const MoveCode e2e4 = MakeMoveCode(0x14, 0x34, PAWN);
  const MoveCode e7e5 = MakeMoveCode(0x64, 0x44, PAWN);
  // MOVE_NONE ends the array; the expected lines print each move followed by one space, the last
  // one included.
  const MoveCode pv[] = {e2e4, e7e5, MOVE_NONE};
  struct Case {
    i32 score;
    u32 multiPv;
    i64 elapsed;
    const char* expected;
  };
  // The rows fit centipawns as score × 100 / 256 truncated toward zero (512 → 200, −300 → −117, −1
  // → 0) and mate as (30000 − |score| + 1) / 2 rounded down (29995 → 3, −29700 → −150), while
  // 29699 still prints as centipawns; nps appears only with nonzero time (1234 nodes in 2000 ms
  // give 617), and the multipv prefix only when multiPv exceeds 1.
  const Case cases[] = {
      {512, 1, 0, "info depth 5 score cp 200 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {-1, 1, 0, "info depth 5 score cp 0 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {-300, 1, 0, "info depth 5 score cp -117 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {29699, 1, 0, "info depth 5 score cp 11601 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {29999, 1, 0, "info depth 5 score mate 1 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {29995, 1, 0, "info depth 5 score mate 3 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {-29998, 1, 0, "info depth 5 score mate -1 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {-29700, 1, 0, "info depth 5 score mate -150 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {512, 1, 2000, "info depth 5 score cp 200 time 2000 nodes 1234 nps 617 pv e2e4 e7e5 \n"},
      {512, 2, 0, "info multipv 2 depth 5  score cp 200 time 0 nodes 1234 pv e2e4 e7e5 \n"},
      {29999, 3, 0, "info multipv 3 depth 5 score mate 1 time 0 nodes 1234 pv e2e4 e7e5 \n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(pv, 5, c.score, c.multiPv, c.elapsed, 1234), c.expected);
}

TEST(PvFormat, VariationStopsAtDepthNullOrNone) {
  InitBoardTables();
  const MoveCode e2e4 = MakeMoveCode(0x14, 0x34, PAWN);
  const MoveCode e7e5 = MakeMoveCode(0x64, 0x44, PAWN);
  // MOVE_NULL ends the printed variation just as MOVE_NONE does, so the e7e5 after it is never
  // shown.
  const MoveCode withNull[] = {e2e4, MOVE_NULL, e7e5, MOVE_NONE};
  EXPECT_EQ(Format(withNull, 5, 0, 1, 0, 1), "info depth 5 score cp 0 time 0 nodes 1 pv e2e4 \n");
  const MoveCode longPv[] = {e2e4, e7e5, e2e4, MOVE_NONE};
  // The depth caps how many moves are printed: depth 2 shows two of the three.
  EXPECT_EQ(Format(longPv, 2, 0, 1, 0, 1), "info depth 2 score cp 0 time 0 nodes 1 pv e2e4 e7e5 \n");
  EXPECT_EQ(Format(longPv, 61, 0, 1, 0, 1), "");   // no line past iteration 60
}

}  // namespace
