#include "board/exchange.h"
#include "board/movegen.h"
#include "eval_fixture.h"

namespace {

using ExchangeTest = EvalTest;

Square At(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TEST_F(ExchangeTest, WorkedExchanges) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    i32 value;
  } cases[] = {
      {"4k3/8/2p5/3p4/8/8/8/3RK3 w - -", "d1", "d5", 256 - 1280},         // rook takes a pawn-defended pawn
      {"4k3/8/8/3r4/4P3/8/8/4K3 w - -", "e4", "d5", 1280},                // pawn takes an undefended rook
      {"4k3/8/8/8/8/8/8/1N2K3 w - -", "b1", "c3", 0},                     // to an empty, unattacked square
      {"4k3/8/8/3p4/8/8/4P3/4K3 w - -", "e2", "e4", -256},                // onto a square a pawn attacks
      {"4k3/8/8/3p4/8/3P4/4P3/4K3 w - -", "e2", "e4", 0},                 // ...that an own pawn defends
      {"4k3/8/2b5/3r4/8/8/3Q4/3RK3 w - -", "d2", "d5", 1280 - 2304 + 768},  // rook behind the queen
      {"4k3/8/2b5/3r4/8/8/3Q4/4K3 w - -", "d2", "d5", 1280 - 2304},
      {"4r1k1/4p3/8/8/8/8/4R3/4R1K1 w - -", "e2", "e7", 256},             // doubled rooks
      {"4r1k1/4p3/8/8/8/8/4R3/6K1 w - -", "e2", "e7", 256 - 1280},
      {"8/8/4k3/3p4/4P3/8/8/4K3 w - -", "e4", "d5", 0},                   // the king recaptures
      {"8/8/4k3/3p4/2P1P3/8/8/4K3 w - -", "e4", "d5", 256},               // ...not into a defended square
      {"4k3/8/8/8/8/2q5/3Q4/4K3 b - -", "c3", "d2", 0},                   // queen trade, king recaptures
      {"3qk3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2", "d5", 256},               // the queen may not recapture
      // Of two recapturing pawns the one on d4 goes first, so the queen behind
      // it and then the bishop behind that queen follow before the g3 queen.
      {"k3r3/4r3/3p1p2/4N2r/3P1P2/2Q3Q1/1B6/6K1 b - -", "d6", "e5", 512},
  };
  for (const Case& test : cases)
    EXPECT_EQ(test.value, EvaluateExchange(LoadFen(test.fen), At(test.from), At(test.to))) << test.fen;
}

TEST_F(ExchangeTest, ColourFlipSymmetry) {
  int compared = 0;
  for (const cPosition& position : RandomPlayPositions(12, 60, 5)) {
    const cPosition flipped = LoadFen(ToFen(position, true));
    MoveEntry moves[MAX_MOVES];
    MoveEntry* end = GenerateMoves(position, moves);
    for (MoveEntry* m = moves; m != end; ++m) {
      const Square from = MoveFrom(m->move), to = MoveTo(m->move);
      ASSERT_EQ(EvaluateExchange(position, from, to), EvaluateExchange(flipped, from ^ 0x70, to ^ 0x70))
          << ToFen(position) << " " << from << "-" << to;
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
