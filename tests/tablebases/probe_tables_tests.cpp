// Probing the solved three-man tables through cNalimov, plain and compressed.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/init.h"
#include "common/effort.h"
#include "tablebases/support/three_man_tables.h"

namespace {

using tbtest::Extra;
using tbtest::Solved;

// This is the sampling step over legal positions. A step of 1 probes every legal position.
constexpr int SWEEP_STRIDE = ByEffort(1, 7);

class ProbeTables : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The test parameter selects compressed files (true) or plain files (false).
    tbtest::WriteThreeManTables(dir_, GetParam());
    // The return value is the largest number of men among the registered tables, so 3 means the
    // three-man set was found.
    ASSERT_EQ(theNalimov.SetPathAndCache(dir_.path().c_str(), 2), 3);
  }
  // An empty path drops the registered tables, so later tests start without them.
  void TearDown() override { theNalimov.SetPathAndCache("", 1); }
  TempDir dir_;
};

// Every legal position (or every SWEEP_STRIDE-th), with either side to move
// and with colours exchanged, probes to the solver's value.
TEST_P(ProbeTables, EveryPositionGivesTheSolversScore) {
  // The same ply goes to ExpectedScore and to Probe, so both shorten mate scores by the same
  // distance from the root.
  const int ply = 3;
  int probed = 0;
  for (Extra extra : {Extra::Queen, Extra::Rook, Extra::Pawn}) {
    const tbtest::ThreeManTable& table = Solved().Table(extra);
    int counter = 0;
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; ++bk)
        for (int x = 0; x < 64; ++x)
          for (Colour stm = WHITE; stm <= BLACK; ++stm) {
            // The counter advances only for legal positions, because the short-circuit skips it
            // otherwise. The stride therefore samples legal positions only.
            if (!table.Legal(wk, bk, x, stm) || counter++ % SWEEP_STRIDE != 0) continue;
            const i32 expected = tbtest::ExpectedScore(table.Value(wk, bk, x, stm), stm, ply);
            // The colour-exchanged copy of each position must probe to the same score.
            for (bool flipped : {false, true}) {
              const cPosition position = tbtest::ThreeManPosition(extra, wk, bk, x, stm, flipped);
              // A value the probe never produces, so a score left untouched is visible in the
              // failure message.
              i32 score = 12345;
              ASSERT_TRUE(theNalimov.Probe(position, score, ply)) << wk << " " << bk << " " << x << " " << stm;
              ASSERT_EQ(score, expected) << wk << " " << bk << " " << x << " " << stm << " " << flipped;
              ++probed;
            }
          }
  }
  EXPECT_GT(probed, 1000);
}

TEST_P(ProbeTables, LongestMatesScoreAsMatesInTenAndSixteen) {
  for (auto [extra, longest] : {std::pair{Extra::Queen, 10}, std::pair{Extra::Rook, 16}}) {
    const tbtest::ThreeManTable& table = Solved().Table(extra);
    int found = 0;
    // The !found conditions stop all three loops at the first position whose white-to-move value
    // equals the longest win.
    for (int wk = 0; wk < 64 && !found; ++wk)
      for (int bk = 0; bk < 64 && !found; ++bk)
        for (int x = 0; x < 64 && !found; ++x) {
          if (!table.Legal(wk, bk, x, WHITE) || table.Value(wk, bk, x, WHITE) != longest) continue;
          i32 score = 0;
          ASSERT_TRUE(theNalimov.Probe(tbtest::ThreeManPosition(extra, wk, bk, x, WHITE, false), score, 0));
          // A win in n moves at ply p scores 30000 - 2n - p. The queen gives 29980 at ply 0, and
          // the flipped probe at ply 5 gives 29975.
          EXPECT_EQ(score, 30000 - 2 * longest);
          ASSERT_TRUE(theNalimov.Probe(tbtest::ThreeManPosition(extra, wk, bk, x, WHITE, true), score, 5));
          EXPECT_EQ(score, 30000 - 2 * longest - 5);
          found = 1;
        }
    EXPECT_TRUE(found);
  }
}

TEST_P(ProbeTables, CountersCountTriedProbesAndHits) {
  // The counters are reset so the counts below reflect only these probes.
  theNalimov.ResetCounters();
  i32 score = 777;
  // Two bare kings: tried, but no table.
  EXPECT_FALSE(theNalimov.Probe(tbtest::MakeTestPosition({{WHITE_KING, 0}, {BLACK_KING, 63}}, WHITE), score, 0));
  EXPECT_EQ(theNalimov.probeCount.load(), 1u);
  // Four men with tables up to three: not even tried.
  EXPECT_FALSE(theNalimov.Probe(
      tbtest::MakeTestPosition({{WHITE_KING, 0}, {BLACK_KING, 63}, {WHITE_QUEEN, 9}, {BLACK_ROOK, 40}}, WHITE), score, 0));
  // With tables of at most three men, a four-man position is rejected before it counts as a probe.
  EXPECT_EQ(theNalimov.probeCount.load(), 1u);
  // Knight against king: material with no registered table.
  EXPECT_FALSE(theNalimov.Probe(tbtest::MakeTestPosition({{WHITE_KING, 0}, {BLACK_KING, 63}, {WHITE_KNIGHT, 9}}, WHITE),
                                score, 0));
  // A failed probe leaves the score as it was.
  EXPECT_EQ(score, 777);
  EXPECT_EQ(theNalimov.hitCount.load(), 0u);
  EXPECT_TRUE(theNalimov.Probe(tbtest::MakeTestPosition({{WHITE_KING, 0}, {BLACK_KING, 63}, {WHITE_QUEEN, 10}}, WHITE),
                               score, 0));
  // The knight probe was counted, making 3 tries, but only the queen position was a hit.
  EXPECT_EQ(theNalimov.probeCount.load(), 3u);
  EXPECT_EQ(theNalimov.hitCount.load(), 1u);
}

// Positions set from FEN text by the board code probe like the built ones.
TEST_P(ProbeTables, PositionsFromFen) {
  // The board tables are initialised before SetFen is used.
  InitBoardTables();
  struct Case {
    const char* fen;
    i32 score;   // exact, or 1 / -1 for a win / loss of any length
  };
  const Case cases[] = {
      {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 30000 - 2 * 1},   // Qg7 mates
      {"7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", -30000},          // mated now
      {"8/8/8/8/8/8/1q6/k1K5 w - - 0 1", -1},              // in check from the queen's side
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -1},
      {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},
      {"8/8/8/8/4p3/8/4K3/k7 w - - 0 1", 0},                // Black's pawn falls
      {"8/8/8/8/4r3/8/k7/2K5 b - - 0 1", 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetFen(c.fen)) << c.fen;
    i32 score = 12345;
    // SetFen filled rootPosition, which is then probed like a built position.
    ASSERT_TRUE(theNalimov.Probe(rootPosition, score, 0)) << c.fen;
    if (c.score == 1) {
      EXPECT_GT(score, 29000) << c.fen;
    } else if (c.score == -1) {
      EXPECT_LT(score, -29000) << c.fen;
    } else {
      EXPECT_EQ(score, c.score) << c.fen;
    }
  }
}

// The name generator appends "Plain" or "Compressed" to each test name.
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, ProbeTables, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Compressed" : "Plain"; });

TEST(ProbeConversion, ScoresOfTheEntryScale) {
  struct Case {
    i32 value;
    int ply;
    bool ok;
    i32 score;
  };
  // The accepted rows fit score = 2 * value - 35534 - ply for wins (32766 at ply 10 gives 65532 -
  // 35534 - 10 = 29988). For losses they fit 2 * value + 35532 + ply. Zero stays 0. The rejected
  // values include 32767, -32767, -32768, ±100 and 17767.
  const Case cases[] = {
      {32766, 10, true, 29988},  {32641, 10, true, 29738},   {-32766, 10, true, -29990}, {-32641, 10, true, -29740},
      {0, 10, true, 0},          {32640, 0, true, 29746},    {-32640, 0, true, -29748},  {32767, 0, false, 0},
      {-32767, 0, false, 0},     {-32768, 0, false, 0},      {100, 0, false, 0},         {-100, 0, false, 0},
      {17767, 0, false, 0},      {17768, 0, true, 2},        {32000, 0, true, 28466},
  };
  for (const Case& c : cases) {
    i32 score = 0;
    EXPECT_EQ(ConvertTableValue(c.value, c.ply, score), c.ok) << c.value;
    // When conversion fails, the score is not checked.
    if (c.ok) {
      EXPECT_EQ(score, c.score) << c.value;
    }
  }
}

}  // namespace
