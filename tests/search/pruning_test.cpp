// The pruning, reduction and extension predicates on small positions.
#include <random>
#include <vector>

#include "board/attacks.h"
#include "board/engine_params.h"
#include "board/exchange.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/order.h"
#include "search/pruning.h"
#include "search_fixture.h"
#include "uci/bench.h"

namespace {

using PruningTest = SearchTest;

MoveCode Find(cPosition& position, const char* text) {
  for (MoveCode move : LegalMoves(position))
    if (MoveText(move) == text) return move;
  ADD_FAILURE() << "no legal move " << text;
  return MOVE_NONE;
}

// The extension of a move made from a position, with the mover's check state.
i32 ExtensionOf(const char* fen, const char* text, bool mateThreat = false) {
  cPosition position = LoadFen(fen);
  SearchStackEntry entry{};
  entry.inCheck = position.checkerCount;
  if (position.checkerCount) {
    MoveEntry moves[512];
    entry.evasionCount = static_cast<u32>(GenerateEvasions(position, moves) - moves);
  }
  entry.currentMove = Find(position, text);
  MoveUndo undo;
  MakeMove(position, entry.currentMove, undo);
  const i32 ext = MoveExtension(position, entry, mateThreat);
  EXPECT_EQ(entry.extension, ext);
  return ext;
}

TEST_F(PruningTest, ExtensionsTable) {
  const struct {
    const char* fen;
    const char* move;
    bool mateThreat;
    i32 extension;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", false, 60},             // check
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", false, 0},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", true, 45},              // mate threat
      {"k7/8/8/8/8/8/P7/K6r w - - 0 1", "a1b2", false, 45},              // the only evasion
      {"k7/8/8/8/8/8/8/K6r w - - 0 1", "a1a2", false, 20},               // one of two evasions
      {"8/2P5/7k/8/8/8/8/4K3 w - - 0 1", "c7c8q", false, 0},             // a promotion is no step to the seventh
      {"4k3/8/2P5/8/8/8/8/4K3 w - - 0 1", "c6c7", false, 45},            // pawn to the seventh
      {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "e1e2", false, 150},           // takes the queen: bare kings
      {"4k3/8/8/3p4/4N3/8/8/4K3 b - - 0 1", "d5e4", false, 60},          // takes the last knight: pawn ending
      {"4k3/8/8/3p4/4R3/8/8/4K3 b - - 0 1", "d5e4", false, 90},          // rook
      {"4k3/8/8/3p4/4Q3/8/8/4K3 b - - 0 1", "d5e4", false, 150},         // queen, above the cap
      {"4k3/8/8/3p4/4Q3/8/8/R3K3 b - - 0 1", "d5e4", false, 0},          // a rook stays: no pawn ending
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtensionOf(c.fen, c.move, c.mateThreat), c.extension) << c.fen << " " << c.move;
  }
}

TEST_F(PruningTest, ThreatsTable) {
  const struct {
    const char* fen;
    Colour colour;
    i32 margin;
    bool threat;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, 0, true},        // no margin: always
      {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", WHITE, 5000, true},   // pawn on the seventh: always
      {"4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", WHITE, 1024, true},  // pawn takes rook: 1280 - 256
      {"4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", WHITE, 1100, true},  // by exchange: the rook is free
      {"4k3/8/8/8/8/8/8/q2QK3 w - - 0 1", WHITE, 1, true},      // queen takes an undefended queen
      {"4k3/8/8/8/8/8/1p6/q2QK3 w - - 0 1", WHITE, 1, false},   // defended queen: trade gains 0
      {"4k3/8/8/8/8/8/8/r2RK3 w - - 0 1", WHITE, 1, true},      // rook takes an undefended rook
      {"4k3/8/8/8/8/8/1p6/r2RK3 w - - 0 1", WHITE, 1, false},   // defended: 1280 - 1280 = 0
      {"8/8/8/8/8/5k2/4p3/4K3 w - - 0 1", WHITE, 256, false},   // king cannot take the defended pawn
      {"8/8/8/8/8/8/4p3/4K2k w - - 0 1", WHITE, 256, true},     // undefended pawn next to the king
  };
  for (const auto& c : cases) EXPECT_EQ(ThreatExists(LoadFen(c.fen), c.colour, c.margin), c.threat) << c.fen;
}

// The threat rules written out as they read: every piece of c in list order,
// every square it attacks, the victim there judged by value and exchange.
bool ThreatByTheRules(const cPosition& position, Colour c, i32 margin) {
  if (margin < 1) return true;
  const Colour o = c ^ 1;
  auto victim = [&](Square t) {
    const int code = position.at(t);
    return code != EMPTY_SQUARE && code != OFF_BOARD && ColourOf(code) == o ? pieceValue[code] : 0;
  };
  auto threat = [&](Square s, Square t, i32 attacker, bool exchangeOnly) {
    const i32 value = victim(t);
    if (value < margin) return false;
    return (!exchangeOnly && value - attacker >= margin) || EvaluateExchange(position, s, t) >= margin;
  };
  for (PieceType type : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING}) {
    const int code = MakePieceCode(c, type);
    for (int s = position.next(ListHead(code)); s < 120; s = position.next(s)) {
      if (type == PAWN && relativeRank[c][s] == 6) return true;
      for (const i32* d = pieceDirections[code]; *d; ++d) {
        Square t = s + *d;
        if (sliderKind[code] != 0)
          while (OnBoard(t) && position.at(t) == EMPTY_SQUARE) t += *d;
        if (!OnBoard(t)) continue;
        if (type == KING) {
          if (victim(t) >= margin && !IsSquareAttacked(position, t, o)) return true;
          continue;
        }
        const i32 attacker = type == PAWN ? 256 : type == ROOK ? 1280 : 768;
        if (threat(s, t, attacker, type == QUEEN)) return true;
      }
    }
  }
  return false;
}

TEST_F(PruningTest, ThreatsAgreeWithTheRulesOnRandomPositions) {
  const i32 margins[] = {1, 100, 255, 256, 257, 512, 767, 768, 769, 1000, 1279, 1280, 1281,
                         2000, 2303, 2304, 2305, 3000, 4095, 4096, 4097, 9000};
  std::mt19937 random(2024);
  int threats = 0, compared = 0;
  for (const BenchPosition& bench : benchPositions) {
    cPosition position = LoadFen(bench.fen);
    for (int ply = 0; ply < 40; ++ply) {
      for (Colour c : {WHITE, BLACK})
        for (i32 margin : margins) {
          const bool expected = ThreatByTheRules(position, c, margin);
          ASSERT_EQ(ThreatExists(position, c, margin), expected) << bench.fen << " ply " << ply << " " << margin;
          threats += expected;
          ++compared;
        }
      const std::vector<MoveCode> moves = LegalMoves(position);
      if (moves.empty()) break;
      MoveUndo undo;
      MakeMove(position, moves[random() % moves.size()], undo);
    }
  }
  EXPECT_GT(threats, compared / 10);
  EXPECT_LT(threats, compared - compared / 10);
}

TEST_F(PruningTest, StaticNullMoveNeverInTheFirstPliesNorAfterExtensions) {
  cPosition position = LoadFen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
  SearchStackEntry stack[8] = {};
  for (int ply = 0; ply < 8; ++ply) stack[ply].staticEval = 3000;
  EXPECT_FALSE(StaticNullMovePrune(position, stack, 4, 60, 0, 0));
  EXPECT_TRUE(StaticNullMovePrune(position, stack, 5, 60, 0, 0));
  EXPECT_FALSE(StaticNullMovePrune(position, stack, 5, 240, 0, 0));   // deeper than 3 plies
  EXPECT_FALSE(StaticNullMovePrune(position, stack, 5, 60, 0, -50));  // own king got less safe
  stack[3].extension = 60;
  EXPECT_FALSE(StaticNullMovePrune(position, stack, 5, 60, 0, 0));
  stack[3].extension = 0;
  engineParams.staticNullMove = 0;
  EXPECT_FALSE(StaticNullMovePrune(position, stack, 5, 60, 0, 0));
}

TEST_F(PruningTest, HistoryPruningAndReductionsReadTheButterflyCounters) {
  ClearButterflyCounters();
  cPosition position = LoadFen("4k3/p7/8/8/8/8/1P5P/R3K3 w - - 0 1");
  const MoveCode rook = Find(position, "a1a2");
  const MoveCode passer = Find(position, "h2h3");    // no black pawn ahead on g/h
  const MoveCode blocked = Find(position, "b2b3");   // the a7 pawn is ahead on an adjacent file
  ButterflyCounter& rookCounter = butterflyCounters[WHITE_ROOK - 1][ToSquare64(MoveTo(rook))];
  ButterflyCounter& pawnCounter = butterflyCounters[WHITE_PAWN - 1][ToSquare64(MoveTo(blocked))];
  ButterflyCounter& passerCounter = butterflyCounters[WHITE_PAWN - 1][ToSquare64(MoveTo(passer))];
  rookCounter.good = 1;
  rookCounter.bad = 5;
  pawnCounter.bad = 1;
  passerCounter.bad = 9;
  EXPECT_TRUE(HistoryPrune(position, rook));      // 4 x 1 < 5
  EXPECT_TRUE(HistoryPrune(position, blocked));
  EXPECT_FALSE(HistoryPrune(position, passer));   // passed-pawn moves are never pruned
  rookCounter.bad = 4;
  EXPECT_FALSE(HistoryPrune(position, rook));

  // Reductions, asked after the move: good <= 4 x bad with both kinds of knowledge.
  MoveUndo undo;
  MakeMove(position, rook, undo);
  rookCounter.good = 16;
  EXPECT_TRUE(CanReduce(position, true, rook));
  rookCounter.good = 17;
  EXPECT_FALSE(CanReduce(position, true, rook));
  engineParams.reduceOn = 1;   // knowledge only: every quiet move
  EXPECT_TRUE(CanReduce(position, true, rook));
  engineParams.lateMoveReduction = 1;   // not in PV nodes
  EXPECT_FALSE(CanReduce(position, true, rook));
  EXPECT_TRUE(CanReduce(position, false, rook));
  UnmakeMove(position, rook, undo);
  ClearButterflyCounters();
}

}  // namespace
