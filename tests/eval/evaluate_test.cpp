/*
 * Checks the static evaluation end to end. It covers fixed scores for the start position and for
 * dead draws, and the rounding and clamping of FinalScore. It covers PhaseBlend's blend between
 * two scores, colour-flip symmetry over random play, and the per-colour king-safety weight. It
 * also covers the evaluation cache's sizing, lifetime and key matching. The cache tests require
 * Evaluate to give the same score and EvalInfo whether the cache is on or off.
 */
#include <cstring>

#include "board/engine_params.h"
#include "eval/evaluate.h"
#include "eval/score_blend.h"
#include "eval_fixture.h"
#include "uci/bench.h"

namespace {

using EvaluateTest = EvalTest;

// Compares every byte, padding included, so two infos match only when every byte of the structure
// is the same.
bool SameInfo(const EvalInfo& a, const EvalInfo& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(EvaluateTest, StartPositionScoresTheTempo) {
  for (const char* fen : {START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
    // Info starts non-zero, so the check below shows that Evaluate resets it. Scoring 40 with
    // either side to move shows the start position's score is the same whichever side moves.
    EvalInfo info{{1, 1}, {1, 1}};
    EXPECT_EQ(40, Evaluate(LoadFen(fen), info, 0)) << fen;
    EXPECT_TRUE(SameInfo(EvalInfo{}, info));
  }
}

TEST_F(EvaluateTest, DeadDrawsScoreZeroWithEmptyInfo) {
  for (const char* fen : {"4k3/8/8/8/8/8/8/1N2K3 w - -", "4k3/8/8/8/8/8/8/2B1K3 b - -",
                          "4k3/8/8/8/8/8/8/1N2K1N1 w - -", "r3k3/8/8/8/8/8/8/R3K3 b - -"}) {
    // Each draw is checked with the cache off and with it on, so the zero score and cleared info
    // must hold on both paths.
    for (int cache : {0, 1}) {
      engineParams.staticEvalCache = cache;
      ResizeEvalCache();
      EvalInfo info{{5, 5}, {5, 5}};
      EXPECT_EQ(0, Evaluate(LoadFen(fen), info, 1)) << fen;
      EXPECT_TRUE(SameInfo(EvalInfo{}, info)) << fen;
    }
  }
}

TEST_F(EvaluateTest, RoundingAndPhase) {
  // FinalScore rounds down to a multiple of four: 5 gives 4, 3 gives 0, -1 gives -4 and -5 gives
  // -8. Scores past the bound clamp to plus or minus EVAL_LIMIT, which must itself be a multiple
  // of four.
  EXPECT_EQ(-8, FinalScore(-5));
  EXPECT_EQ(4, FinalScore(5));
  EXPECT_EQ(-4, FinalScore(-1));
  EXPECT_EQ(0, FinalScore(3));
  EXPECT_EQ(EVAL_LIMIT, FinalScore(40000));
  EXPECT_EQ(-EVAL_LIMIT, FinalScore(-40001));
  EXPECT_EQ(0, EVAL_LIMIT % 4);
  // PhaseBlend returns the first score at phase 10240 or more and the second at 6656 or less, and
  // blends linearly across the 3584-wide band between. At 8448, 1792 / 3584 of each gives 150 and
  // -50.
  EXPECT_EQ(300, PhaseBlend(300, -100, 10240));
  EXPECT_EQ(300, PhaseBlend(300, -100, 20000));
  EXPECT_EQ(-100, PhaseBlend(300, -100, 6656));
  EXPECT_EQ(-100, PhaseBlend(300, -100, 0));
  EXPECT_EQ(-50 + 150, PhaseBlend(300, -100, 8448));   // half way
  EXPECT_EQ(-99 + 0, PhaseBlend(300, -100, 6657));     // 3583 * -100 / 3584 + 1 * 300 / 3584
}

TEST_F(EvaluateTest, ScoresAreBoundedMultiplesOfFour) {
  engineParams.staticEvalCache = 0;
  for (const cPosition& position : RandomPlayPositions(36, 60, 3)) {
    EvalInfo info;
    // Every position must give a multiple of four within the bound, and king safety must act only
    // as a penalty, never above zero.
    const i32 score = Evaluate(position, info, 2);
    EXPECT_EQ(0, score % 4);
    EXPECT_LE(score, EVAL_LIMIT);
    EXPECT_GE(score, -EVAL_LIMIT);
    EXPECT_LE(info.kingSafety[WHITE], 0);
    EXPECT_LE(info.kingSafety[BLACK], 0);
  }
  // Nine queens a side cannot push the score past the bound.
  EvalInfo info;
  const i32 score = Evaluate(LoadFen("4k3/8/8/8/8/QQQ5/QQQ5/QQQ1K3 w - -"), info, 0);
  EXPECT_LE(score, EVAL_LIMIT);
}

// Positions where the evaluation is meant to tell the colours apart.
bool Asymmetric(const cPosition& position) {
  // Squares step 16 per rank, so 0x17 is h2 and 0x67 is h7.
  const Square h2 = 0x17, h7 = 0x67;
  for (Colour c = WHITE; c <= BLACK; ++c)
    if (position.KingSquare(c) == h2 || position.KingSquare(c) == h7) return true;   // endgame king table
  const i32 white = position.material[WHITE], black = position.material[BLACK];
  if (white == black && white + black <= 4352) return true;   // the recogniser's strong side is White
  // The recogniser takes the first two pawns of the list.
  const i32 strong = std::max(white, black), weak = std::min(white, black);
  if (strong == 1792 && weak == 1536) return true;
  return false;
}

TEST_F(EvaluateTest, ColourFlippedTwinsScoreTheSame) {
  engineParams.staticEvalCache = 0;
  // Both colours get the same king-safety weight, because a different weight per colour would
  // break the symmetry this test checks.
  engineParams.kingSafetyWeight[WHITE] = engineParams.kingSafetyWeight[BLACK] = 166;
  std::vector<cPosition> positions = RandomPlayPositions(36, 40, 1);
  for (const BenchPosition& bench : benchPositions) positions.push_back(LoadFen(bench.fen));
  int compared = 0;
  for (const cPosition& position : positions) {
    if (Asymmetric(position)) continue;
    const std::string fen = ToFen(position);
    // The twin is rebuilt from FEN, so it has no en passant square. Its score must equal the
    // original's, and its per-colour terms must swap sides.
    const cPosition flipped = LoadFen(ToFen(position, true));
    EvalInfo info, flippedInfo;
    const i32 score = Evaluate(position, info, 0);
    ASSERT_EQ(score, Evaluate(flipped, flippedInfo, 1)) << fen;
    EXPECT_EQ(info.kingSafety[WHITE], flippedInfo.kingSafety[BLACK]) << fen;
    EXPECT_EQ(info.kingSafety[BLACK], flippedInfo.kingSafety[WHITE]) << fen;
    EXPECT_EQ(info.passedPawns[WHITE], flippedInfo.passedPawns[BLACK]) << fen;
    EXPECT_EQ(info.passedPawns[BLACK], flippedInfo.passedPawns[WHITE]) << fen;
    ++compared;
  }
  // This lower bound stops the Asymmetric filter from quietly skipping almost every position.
  EXPECT_GT(compared, 400);
}

TEST_F(EvaluateTest, KingSafetyWeightFollowsTheColour) {
  // Black's king is under attack; White's is safe.
  const cPosition position = LoadFen("r4rk1/5ppp/8/6NQ/8/8/5PPP/R3R1K1 w - -");
  engineParams.staticEvalCache = 0;
  EvalInfo info;
  const i32 base = Evaluate(position, info, 0);
  ASSERT_LT(info.kingSafety[BLACK], 0);
  ASSERT_EQ(0, info.kingSafety[WHITE]);
  engineParams.kingSafetyWeight[BLACK] = 128;   // COWARDICE instead of AGGRESSIVENESS
  // Lowering Black's weight lowers the score. Zeroing White's weight leaves the score unchanged,
  // because White's king safety is zero in this position.
  EXPECT_LT(Evaluate(position, info, 0), base);
  engineParams.kingSafetyWeight[BLACK] = 166;
  engineParams.kingSafetyWeight[WHITE] = 0;
  EXPECT_EQ(base, Evaluate(position, info, 0));
}

TEST_F(EvaluateTest, CacheIsTransparent) {
  std::vector<cPosition> positions = RandomPlayPositions(24, 40, 9);
  std::vector<i32> scores;
  std::vector<EvalInfo> infos;
  engineParams.staticEvalCache = 0;
  ResizeEvalCache();
  for (const cPosition& position : positions) {
    EvalInfo info;
    scores.push_back(Evaluate(position, info, 0));
    infos.push_back(info);
  }
  // Size 1 gives 65536 entries. Each position is evaluated twice, and both passes must match the
  // uncached score and info, with the entry present after each pass.
  engineParams.staticEvalCache = 1;
  engineParams.staticEvalCacheSize = 1;
  ResizeEvalCache();
  ASSERT_EQ(65536u, EvalCacheEntries());
  for (size_t i = 0; i < positions.size(); ++i) {
    for (int pass = 0; pass < 2; ++pass) {   // cold (or an earlier twin), then a hit
      EvalInfo info;
      ASSERT_EQ(scores[i], Evaluate(positions[i], info, 0)) << ToFen(positions[i]);
      ASSERT_TRUE(SameInfo(infos[i], info)) << ToFen(positions[i]);
      i32 cached, kingSafety[2], passed[2];
      ASSERT_TRUE(ProbeEvalCache(positions[i], cached, kingSafety, passed));
    }
  }
}

TEST_F(EvaluateTest, CacheSizesAndLifetime) {
  // The count is 65536 times the size rounded down to a power of two, with sizes clamped to
  // 1..128. For example, 3 gives 2 * 65536, 7 gives 4 * 65536 and 128 gives 8388608.
  EXPECT_EQ(65536u, EvalCacheEntriesFor(1));
  EXPECT_EQ(131072u, EvalCacheEntriesFor(2));
  EXPECT_EQ(131072u, EvalCacheEntriesFor(3));
  EXPECT_EQ(262144u, EvalCacheEntriesFor(4));
  EXPECT_EQ(262144u, EvalCacheEntriesFor(7));
  EXPECT_EQ(524288u, EvalCacheEntriesFor(8));
  EXPECT_EQ(8388608u, EvalCacheEntriesFor(128));
  EXPECT_EQ(65536u, EvalCacheEntriesFor(-3));         // absurd values stay in range
  EXPECT_EQ(8388608u, EvalCacheEntriesFor(1 << 30));

  const cPosition position = LoadFen(START_FEN);
  const i32 kingSafety[2] = {-7, -300}, passed[2] = {1200, -1};
  engineParams.staticEvalCache = 1;
  engineParams.staticEvalCacheSize = 4;
  ResizeEvalCache();
  StoreEvalCache(position, -28996, kingSafety, passed);
  engineParams.staticEvalCacheSize = 5;   // same entry count: the contents stay
  ResizeEvalCache();
  EXPECT_EQ(262144u, EvalCacheEntries());
  i32 score, outKing[2], outPassed[2];
  // Resizing to the same count keeps the stored entry, and each field, negative values included,
  // comes back unchanged.
  ASSERT_TRUE(ProbeEvalCache(position, score, outKing, outPassed));
  EXPECT_EQ(-28996, score);
  EXPECT_EQ(-7, outKing[WHITE]);
  EXPECT_EQ(-300, outKing[BLACK]);
  EXPECT_EQ(1200, outPassed[WHITE]);
  EXPECT_EQ(-1, outPassed[BLACK]);

  engineParams.staticEvalCache = 0;   // switched off: freed, nothing stored or found
  ResizeEvalCache();
  EXPECT_EQ(0u, EvalCacheEntries());
  StoreEvalCache(position, 8, kingSafety, passed);
  EXPECT_FALSE(ProbeEvalCache(position, score, outKing, outPassed));
}

TEST_F(EvaluateTest, CacheComparesFortyEightKeyBits) {
  engineParams.staticEvalCache = 1;
  engineParams.staticEvalCacheSize = 1;
  ResizeEvalCache();
  cPosition first = LoadFen(START_FEN);
  cPosition sameBits = first, otherBits = first;
  sameBits.key ^= u64{1} << 50;    // agrees in bits 0..47
  otherBits.key ^= u64{1} << 40;   // same slot, differs in bit 40
  const i32 kingSafety[2] = {0, -12}, passed[2] = {44, 0};
  StoreEvalCache(first, 100, kingSafety, passed);
  i32 score, outKing[2], outPassed[2];
  // The hit on sameBits shows that key bits above 47 are not compared.
  ASSERT_TRUE(ProbeEvalCache(sameBits, score, outKing, outPassed));
  EXPECT_EQ(100, score);
  EXPECT_EQ(-12, outKing[BLACK]);
  EXPECT_FALSE(ProbeEvalCache(otherBits, score, outKing, outPassed));
}

}  // namespace
