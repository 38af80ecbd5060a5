// Evaluations per second over a fixed set of positions (games of seeded
// random play from the bench positions), with the evaluation cache off and
// with every probe a hit.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "board/fen.h"
#include "board/init.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "uci/engine_params.h"

namespace {

const char* const fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
    "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq",
    "1k1r3r/pp2qpp1/3b1n1p/3pNQ2/2pP1P2/2N1P3/PP4PP/1K1RR3 b",
    "r6k/pp4p1/2p1b3/3pP3/7q/P2B3r/1PP2Q1P/2K1R1R1 w",
    "1nr5/2rbkppp/p3p3/Np6/2PRPP2/8/PKP1B1PP/3R4 b",
    "2r2rk1/1p1bq3/p3p2p/3pPpp1/1P1Q4/P7/2P2PPP/2R1RBK1 b",
    "3r1bk1/p4ppp/Qp2p3/8/1P1B4/Pq2P1P1/2r2P1P/R3R1K1 b",
    "r1b2r1k/pp2q1pp/2p2p2/2p1n2N/4P3/1PNP2QP/1PP2RP1/5RK1 w",
    "r2qrnk1/pp3ppb/3b1n1p/1Pp1p3/2P1P2N/P5P1/1B1NQPBP/R4RK1 w",
    "r3k2r/3bbp1p/p1nppp2/5P2/1p1NP3/5NP1/PPPK3P/3R1B1R b kq",
    "3r2k1/pp2npp1/2rqp2p/8/3PQ3/1BR3P1/PP3P1P/3R2K1 b",
    "rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ",
    "8/1p3pp1/7p/5P1P/2k3P1/8/2K2P2/8 w",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w",
    "6k1/6p1/7p/P1N5/1r3p2/7P/1b3PP1/3bR1K1 w",
    "2k5/p7/Pp1p1b2/1P1P1p2/2P2P1p/3K3P/5B2/8 w",
};

// A game: its start position and the moves played from it.
struct Game {
  cPosition start;
  std::vector<MoveCode> moves;
};

std::vector<Game> Games() {
  std::mt19937 random(2024);
  std::vector<Game> games;
  for (const char* fen : fens) {
    if (!SetFen(fen)) continue;
    Game game;
    CopyPosition(game.start, rootPosition);
    cPosition position;
    CopyPosition(position, rootPosition);
    for (int ply = 0; ply < 250; ++ply) {
      MoveEntry moves[MAX_MOVES];
      MoveEntry* end = GenerateMoves(position, moves);
      std::vector<MoveCode> legal;
      for (MoveEntry* m = moves; m != end; ++m)
        if (IsLegalByMake(position, m->move)) legal.push_back(m->move);
      if (legal.empty()) break;
      MoveUndo undo;
      const MoveCode move = legal[random() % legal.size()];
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
