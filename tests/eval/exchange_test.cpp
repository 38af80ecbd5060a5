#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/exchange.h"
#include "board/movegen.h"
#include "common/effort.h"
#include "eval_fixture.h"

namespace {

using ExchangeTest = EvalTest;

Square At(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

int Sign(int x) { return (x > 0) - (x < 0); }

// The exchange worked out the long way, from files and ranks instead of the
// attack table: attackers are found by each kind's geometry and a walk over
// the squares between, the lists are plain vectors.
class ReferenceExchange {
 public:
  ReferenceExchange(const cPosition& position, Square from, Square to) : p_(position), from_(from), to_(to) {}

  i32 Value() {
    if (!OnBoard(from_) || !OnBoard(to_) || from_ == to_ || !IsPiece(p_.at(from_))) return 0;
    XrayBehind(from_);
    for (Colour c : {WHITE, BLACK}) Collect(c);
    std::vector<i32> gain{IsPiece(p_.at(to_)) ? pieceValue[p_.at(to_)] : 0};
    i32 onSquare = pieceValue[p_.at(from_)];
    Colour side = ColourOf(p_.at(from_)) ^ 1;
    while (!lists_[side].empty()) {
      std::vector<Square>& list = lists_[side];
      size_t cheapest = 0;
      for (size_t i = 1; i < list.size(); ++i)
        if (pieceValue[p_.at(list[i])] < pieceValue[p_.at(list[cheapest])]) cheapest = i;
      const Square attacker = list[cheapest];
      list[cheapest] = list.back();
      list.pop_back();
      XrayBehind(attacker);
      gain.push_back(onSquare - gain.back());
      onSquare = pieceValue[p_.at(attacker)];
      side ^= 1;
    }
    for (size_t k = gain.size() - 1; k > 0; --k) gain[k - 1] = std::min(gain[k - 1], -gain[k]);
    return gain[0];
  }

 private:
  static bool IsPiece(int code) { return code != EMPTY_SQUARE && code != OFF_BOARD; }

  // Would the piece on s attack to with the board empty between them?
  bool ReachesOnEmptyBoard(Square s) const {
    const int code = p_.at(s);
    const int df = FileOf(to_) - FileOf(s), dr = RankOf(to_) - RankOf(s);
    const bool diagonal = df != 0 && std::abs(df) == std::abs(dr);
    const bool straight = (df == 0) != (dr == 0);
    switch (TypeOf(code)) {
      case PAWN:
        return std::abs(df) == 1 && dr == (ColourOf(code) == WHITE ? 1 : -1);
      case KNIGHT:
        return df * df + dr * dr == 5;
      case BISHOP:
        return diagonal;
      case ROOK:
        return straight;
      case QUEEN:
        return diagonal || straight;
      case KING:
        return std::max(std::abs(df), std::abs(dr)) == 1;
    }
    return false;
  }

  bool Attacks(Square s) const {
    if (!ReachesOnEmptyBoard(s)) return false;
    const int type = TypeOf(p_.at(s));
    if (type == PAWN || type == KNIGHT || type == KING) return true;
    const int step = Sign(RankOf(to_) - RankOf(s)) * 16 + Sign(FileOf(to_) - FileOf(s));
    for (Square t = s + step; t != to_; t += step)
      if (p_.at(t) != EMPTY_SQUARE) return false;
    return true;
  }

  void Add(Square s) {
    if (s != from_) lists_[ColourOf(p_.at(s))].push_back(s);
  }

  // The first piece behind s, seen from to, when it would reach to.
  void XrayBehind(Square s) {
    const int df = FileOf(s) - FileOf(to_), dr = RankOf(s) - RankOf(to_);
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) return;
    const int step = Sign(dr) * 16 + Sign(df);
    Square x = s + step;
    while (OnBoard(x) && p_.at(x) == EMPTY_SQUARE) x += step;
    if (OnBoard(x) && ReachesOnEmptyBoard(x)) Add(x);
  }

  void Collect(Colour c) {
    const int dr = c == WHITE ? -1 : 1;
    for (const int df : {c == WHITE ? -1 : 1, c == WHITE ? 1 : -1}) {
      const int file = FileOf(to_) + df, rank = RankOf(to_) + dr;
      if (file < 0 || file > 7 || rank < 0 || rank > 7) continue;
      const Square s = MakeSquare(file, rank);
      if (p_.at(s) == MakePieceCode(c, PAWN)) Add(s);
    }
    for (PieceType type : {KNIGHT, BISHOP, ROOK, QUEEN, KING})
      for (int s = p_.next(ListHead(MakePieceCode(c, type))); s < 120; s = p_.next(s))
        if (Attacks(s)) Add(s);
  }

  const cPosition& p_;
  Square from_;
  Square to_;
  std::vector<Square> lists_[2];
};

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
      // White's e2 pawn goes first; the bishop, last in White's list, takes its
      // place and so comes before the knight, uncovering Black's c6 bishop.
      {"2r1kbnr/ppn1p3/2b2pp1/3B4/1PP2Pp1/4q3/PRQPP2P/2B2KNR b - -", "f6", "f3", 0},
  };
  for (const Case& test : cases)
    EXPECT_EQ(test.value, EvaluateExchange(LoadFen(test.fen), At(test.from), At(test.to))) << test.fen;
}

// Every piece to every square, so x-rays, ties between equal attackers and
// kings in the sequence all come up.
TEST_F(ExchangeTest, AgreesWithTheLongWayOnRandomPositions) {
  long compared = 0;
  for (const cPosition& position : RandomPlayPositions(ByEffort(30, 6), ByEffort(80, 40), 11)) {
    for (Square from = 0; from < 120; ++from) {
      if (!OnBoard(from) || position.at(from) == EMPTY_SQUARE) continue;
      for (Square to = 0; to < 120; ++to) {
        if (!OnBoard(to)) continue;
        ASSERT_EQ(ReferenceExchange(position, from, to).Value(), EvaluateExchange(position, from, to))
            << ToFen(position) << " " << from << "-" << to;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, ByEffort(2000000L, 100000L));
}

// The threshold form against the full value: every generated move at
// thresholds around every piece value and trade, and every piece to every
// square at the signs' thresholds.
TEST_F(ExchangeTest, ThresholdFormAgreesWithTheValue) {
  const i32 thresholds[] = {-9000, -4096, -3328, -2304, -2048, -1536, -1281, -1280, -1279, -1024, -768, -767,
                            -512,  -257,  -256,  -255,  -1,    0,     1,     255,   256,   257,   512,   767,
                            768,   769,   1024,  1280,  1536,  2048,  2304,  2305,  3328,  4096,  4097,  9000};
  long compared = 0;
  for (const cPosition& position : RandomPlayPositions(ByEffort(30, 6), ByEffort(80, 40), 23)) {
    MoveEntry moves[MAX_MOVES];
    MoveEntry* end = GenerateMoves(position, moves);
    for (MoveEntry* m = moves; m != end; ++m) {
      const Square from = MoveFrom(m->move), to = MoveTo(m->move);
      const i32 value = EvaluateExchange(position, from, to);
      for (i32 threshold : thresholds) {
        ASSERT_EQ(ExchangeAtLeast(position, from, to, threshold), value >= threshold)
            << ToFen(position) << " " << from << "-" << to << " " << threshold;
        ++compared;
      }
    }
    for (Square from = 0; from < 120; ++from) {
      if (!OnBoard(from)) continue;
      for (Square to = 0; to < 120; ++to) {
        if (!OnBoard(to)) continue;
        const i32 value = EvaluateExchange(position, from, to);
        for (i32 threshold : {0, 1}) {
          ASSERT_EQ(ExchangeAtLeast(position, from, to, threshold), value >= threshold)
              << ToFen(position) << " " << from << "-" << to << " " << threshold;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, ByEffort(2000000L, 100000L));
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
