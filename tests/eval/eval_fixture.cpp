/*
 * Helpers shared by the evaluation tests. ToFen writes a position back as FEN text, either as it
 * is or as its colour-flipped twin. RandomPlayPositions makes a repeatable stream of positions by
 * seeded random legal play. The fixture builds the board, king-safety and pawn tables once per
 * suite. It resets engineParams to the defaults before each test, so a test may change the
 * parameters without affecting the next one.
 */
#include "eval_fixture.h"

#include <random>

#include "board/engine_params.h"
#include "board/fen.h"
#include "board/init.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "uci/bench.h"
#include "uci/options.h"

std::string ToFen(const cPosition& position, bool flip) {
  static const char letters[] = "?PNBRQK??pnbrqk?";
  std::string fen;
  for (int row = 7; row >= 0; --row) {
    // Rows are written from rank 8 down; with flip the board is read from rank 1 up instead, which
    // mirrors the ranks.
    const int rank = flip ? 7 - row : row;
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = position.board()[MakeSquare(file, rank)];
      if (code == EMPTY_SQUARE) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty), empty = 0;
      // Toggling bit 8 of a code moves between the upper-case and lower-case halves of the table,
      // so each piece is written as the same kind in the other colour.
      fen += letters[flip ? code ^ 8 : code];
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (row) fen += '/';
  }
  const Colour side = static_cast<Colour>(position.sideToMove) ^ (flip ? 1 : 0);
  fen += side == WHITE ? " w " : " b ";
  std::string castling;
  const char rights[4] = {'K', 'Q', 'k', 'q'};
  for (int i = 0; i < 4; ++i) {
    const int bit = flip ? i ^ 2 : i;   // white's rights become black's
    // A right is written only while its bit in castlingLost is clear.
    if ((position.castlingLost & (1u << bit)) == 0) castling += rights[i];
  }
  fen += castling.empty() ? "-" : castling;
  // En passant is always written as none and the clocks as 0 and 1, so a round trip through ToFen
  // drops those parts of the position.
  fen += " - 0 1";
  return fen;
}

std::vector<cPosition> RandomPlayPositions(int games, int pliesPerGame, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<cPosition> result;
  std::vector<std::string> starts = {START_FEN};
  for (const BenchPosition& bench : benchPositions) starts.push_back(bench.fen);
  for (int game = 0; game < games; ++game) {
    // Games take their start positions from the list in turn, wrapping around with game %
    // starts.size().
    cPosition position = LoadFen(starts[game % starts.size()]);
    for (int ply = 0; ply < pliesPerGame; ++ply) {
      MoveEntry moves[MAX_MOVES];
      MoveEntry* end = GenerateMoves(position, moves);
      std::vector<MoveCode> legal;
      for (MoveEntry* m = moves; m != end; ++m)
        if (IsLegalByMake(position, m->move)) legal.push_back(m->move);
      // A side with no legal move ends that game early, so a call can return fewer than games *
      // pliesPerGame positions.
      if (legal.empty()) break;
      MoveUndo undo;
      MakeMove(position, legal[random() % legal.size()], undo);
      // The position after every move is kept, not only the last one of each game.
      result.push_back(position);
    }
  }
  return result;
}

void EvalTest::SetUpTestSuite() {
  InitBoardTables();
  InitKingSafety();
  AllocPawnTables(8);
}

void EvalTest::SetUp() { engineParams = DefaultEngineParameters(WHITE); }
