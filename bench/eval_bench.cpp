// Evaluations per second over a fixed set of positions (games of seeded
// random play from the start and bench positions), with the evaluation
// cache off and with every probe a hit.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "board/engine_params.h"
#include "board/fen.h"
#include "board/init.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "uci/bench.h"
#include "uci/options.h"

namespace {

// A game: its start position and the moves played from it.
struct Game {
  cPosition start;
  std::vector<MoveCode> moves;
};

std::vector<Game> Games() {
  std::mt19937 random(2024);
  std::vector<const char*> fens = {START_FEN};
  for (const BenchPosition& bench : benchPositions) fens.push_back(bench.fen);
  std::vector<Game> games;
  for (const char* fen : fens) {
    if (!SetFen(fen)) continue;
    Game game;
    CopyPosition(game.start, rootPosition);
    cPosition position;
    CopyPosition(position, rootPosition);
    for (int ply = 0; ply < 250; ++ply) {
      MoveEntry moves[MAX_MOVES];
      const long count = GenerateLegalMoves(position, moves) - moves;
      if (count == 0) break;
      MoveUndo undo;
      const MoveCode move = moves[random() % count].move;
      MakeMove(position, move, undo);
      game.moves.push_back(move);
    }
    games.push_back(game);
  }
  return games;
}

// Replays every game on one working position (hot in the caches, as in a
// search), evaluating after each move when asked; returns the seconds.
double Replay(const std::vector<Game>& games, int passes, bool evaluate, long long& sum) {
  static cPosition position;
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass) {
    for (const Game& game : games) {
      CopyPosition(position, game.start);
      for (MoveCode move : game.moves) {
        MoveUndo undo;
        MakeMove(position, move, undo);
        if (evaluate) {
          EvalInfo info;
          sum += Evaluate(position, info, 0) + info.passedPawns[0];
        }
      }
    }
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return seconds.count();
}

// Evaluations per second, the replay's own time taken out.
double Rate(const std::vector<Game>& games, int passes, long long& sum) {
  std::size_t count = 0;
  for (const Game& game : games) count += game.moves.size();
  const double withEvaluation = Replay(games, passes, true, sum);
  const double replayOnly = Replay(games, passes, false, sum);
  return static_cast<double>(count) * passes / (withEvaluation - replayOnly);
}

}  // namespace

int main() {
  InitBoardTables();
  InitKingSafety();
  AllocPawnTables(8);
  engineParams = DefaultEngineParameters(WHITE);
  const std::vector<Game> games = Games();
  std::size_t count = 0;
  for (const Game& game : games) count += game.moves.size();
  long long sum = 0;
  constexpr int passes = 100;

  engineParams.staticEvalCache = 0;
  ResizeEvalCache();
  Replay(games, 1, true, sum);   // fill the pawn hash
  const double noCache = Rate(games, passes, sum);

  engineParams.staticEvalCache = 1;
  ResizeEvalCache();
  Replay(games, 1, true, sum);   // fill the evaluation cache
  const double hits = Rate(games, passes, sum);

  std::printf("positions: %zu in %zu games (checksum %lld)\n", count, games.size(), sum);
  std::printf("cache off (pawn hash warm): %.0f evaluations/s\n", noCache);
  std::printf("cache on, every probe a hit: %.0f evaluations/s\n", hits);
  return 0;
}
