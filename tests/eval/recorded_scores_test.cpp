// The evaluation of many positions from seeded random play, folded into one
// checksum recorded when the evaluation's values were settled. Any change to
// a score or to EvalInfo in any of them changes the checksum; speed work on
// the evaluation must leave it as it is.
#include <random>

#include "board/engine_params.h"
#include "board/make_move.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "eval_fixture.h"
#include "uci/bench.h"
#include "uci/options.h"

namespace {

using RecordedScoresTest = EvalTest;

struct Fold {
  u64 hash = 0xCBF29CE484222325ull;
  long count = 0;
  void Add(i32 value) {
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (static_cast<u32>(value) >> (8 * byte)) & 0xFF;
      hash *= 0x100000001B3ull;
    }
  }
};

// Plays seeded random games from the start and every bench position and
// folds the score and EvalInfo after each move.
Fold EvaluateRandomGames(int gamesPerStart, int plies, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> starts = {START_FEN};
  for (const BenchPosition& bench : benchPositions) starts.push_back(bench.fen);
  Fold fold;
  for (const std::string& fen : starts) {
    for (int game = 0; game < gamesPerStart; ++game) {
      cPosition position = LoadFen(fen);
      for (int ply = 0; ply < plies; ++ply) {
        MoveEntry moves[MAX_MOVES];
        const long count = GenerateLegalMoves(position, moves) - moves;
        if (count == 0) break;
        MoveUndo undo;
        MakeMove(position, moves[random() % count].move, undo);
        EvalInfo info;
        fold.Add(Evaluate(position, info, game % 8));
        fold.Add(info.kingSafety[WHITE]);
        fold.Add(info.kingSafety[BLACK]);
        fold.Add(info.passedPawns[WHITE]);
        fold.Add(info.passedPawns[BLACK]);
        ++fold.count;
      }
    }
  }
  return fold;
}

TEST_F(RecordedScoresTest, RandomPlayEvaluationsMatchTheRecordedChecksum) {
  engineParams.staticEvalCache = 0;
  ResizeEvalCache();
  const Fold fold = EvaluateRandomGames(8, 200, 77);
  EXPECT_EQ(53963, fold.count);
  EXPECT_EQ(13102054304519749239ull, fold.hash);
}

TEST_F(RecordedScoresTest, BlackEngineWeightsMatchTheRecordedChecksum) {
  engineParams = DefaultEngineParameters(BLACK);
  engineParams.staticEvalCache = 0;
  ResizeEvalCache();
  const Fold fold = EvaluateRandomGames(2, 200, 1234);
  EXPECT_EQ(13897514220694218841ull, fold.hash);
}

}  // namespace
