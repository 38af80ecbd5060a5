// Move ordering: the first move found by its 17 bits, killers against
// captures, losing captures below quiet moves, the pick with ties, and the
// halving of the history table.
#include <algorithm>

#include "board/fen.h"
#include "board/movegen.h"
#include "search/order.h"
#include "search/search_stack.h"
#include "search_fixture.h"

namespace {

using OrderingTest = SearchTest;

struct Node {
  SearchStack stack;
  cPosition position{};
  MoveEntry* end = nullptr;

  // The ply-1 list of the position, with the move that led to it.
  explicit Node(const std::string& fen, MoveCode lastMove = MOVE_NONE) {
    position = LoadFen(fen);
    ClearSearchStack(stack);
    SearchStackEntry* s = stack.entries;
    s[0].currentMove = lastMove;
    s[1].inCheck = position.checkerCount;
    end = position.checkerCount ? GenerateEvasions(position, s[1].moves) : GenerateMoves(position, s[1].moves);
    SetChildMoves(s, 1, end);
  }
  i32 Key(const char* text) {
    for (MoveEntry* m = stack.entries[1].moves; m < end; ++m)
      if (MoveText(m->move) == text) return m->sortKey;
    ADD_FAILURE() << "no move " << text;
    return 0;
  }
  MoveCode Move(const char* text) {
    for (MoveEntry* m = stack.entries[1].moves; m < end; ++m)
      if (MoveText(m->move) == text) return m->move;
    return MOVE_NONE;
  }
};

TEST_F(OrderingTest, KeysOfOrderMoves) {
  // Rxd5 wins an undefended knight; the others are quiet moves.
  Node node("4k3/5p2/8/3n4/8/8/8/R2RK2Q w - - 0 1");
  node.stack.entries[1].killer1 = node.Move("a1a2");
  node.stack.entries[1].killer2 = node.Move("a1b1");
  OrderMoves(node.position, node.stack.entries, 1, node.Move("h1h2") & 0x1FFFF);   // a table move: 17 bits
  EXPECT_EQ(node.Key("h1h2"), KEY_FIRST_MOVE);
  EXPECT_EQ(node.Key("a1a2"), KEY_KILLER1);
  EXPECT_EQ(node.Key("a1b1"), KEY_KILLER2);
  EXPECT_EQ(node.Key("d1d5"), KEY_CAPTURE + 768);   // undefended knight
  EXPECT_EQ(node.Key("a1a3"), 0);                   // no history yet
  EXPECT_FALSE(node.stack.entries[1].recapture);
}

TEST_F(OrderingTest, NoMoveIsTakenForMoveNone) {
  // The rook move a1b1 has the 17 low bits of MOVE_NONE; it must not become the first move.
  Node node("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  OrderMoves(node.position, node.stack.entries, 1, MOVE_NONE);
  EXPECT_NE(node.Key("a1b1"), KEY_FIRST_MOVE);
  OrderCaptures(node.position, node.stack.entries, 1, MOVE_NONE);
  EXPECT_NE(node.Key("a1b1"), KEY_WINNING_CAPTURE);
}

TEST_F(OrderingTest, LosingCaptureBelowQuietAndRecaptureFlagged) {
  // Rxd5 loses the rook to the pawn on e6; the pawn on c4 recaptures on d5 with gain.
  Node loses("4k3/8/4p3/3p4/8/8/8/3RK3 w - - 0 1");
  OrderMoves(loses.position, loses.stack.entries, 1, MOVE_NONE);
  EXPECT_LT(loses.Key("d1d5"), 0);
  EXPECT_LT(loses.Key("d1d5"), loses.Key("d1d2"));

  const MoveCode blackTook = MakeMoveCode(0x63, 0x43, PAWN, KNIGHT);   // ...d7xd5 just captured there
  Node recapture("4k3/8/8/3p4/2P5/8/8/4K3 w - - 0 1", blackTook);
  OrderMoves(recapture.position, recapture.stack.entries, 1, MOVE_NONE);
  EXPECT_EQ(recapture.Key("c4d5"), KEY_WINNING_CAPTURE + 256);
  EXPECT_TRUE(recapture.stack.entries[1].recapture);
}

TEST_F(OrderingTest, CaptureKeysInQuiescence) {
  Node node("4k3/8/8/3q1r2/4P3/8/8/4K3 w - - 0 1", MakeMoveCode(0x55, 0x45, ROOK));
  OrderCaptures(node.position, node.stack.entries, 1, MOVE_NONE);
  EXPECT_EQ(node.Key("e4d5"), 2304 - PAWN + KEY_QUIESCENCE_CAPTURE);   // most valuable victim
  EXPECT_EQ(node.Key("e4f5"), KEY_QUIESCENCE_PROMOTION - PAWN);          // recapture on the last target
  EXPECT_EQ(node.Key("e4e5"), 0);
}

TEST_F(OrderingTest, PickTakesTheBestKeyFirstTiesToTheEarlierThenListOrder) {
  MoveEntry list[] = {{11, 5}, {12, 90000000}, {13, 90000000}, {14, -3}, {15, 7}};
  MoveEntry* cursor = list;
  MoveEntry* end = list + 5;
  EXPECT_EQ(PickNextMove(cursor, end, true), 12u);
  EXPECT_EQ(PickNextMove(cursor, end, true), 13u);
  EXPECT_EQ(PickNextMove(cursor, end, false), 11u);   // unsorted from here
  EXPECT_EQ(PickNextMove(cursor, end, true), 15u);
  EXPECT_EQ(PickNextMove(cursor, end, true), 14u);
  EXPECT_EQ(PickNextMove(cursor, end, true), 0u);
  MoveEntry floor[] = {{21, KEY_SELECTION_FLOOR}};
  cursor = floor;
  EXPECT_EQ(PickNextMove(cursor, floor + 1, true), 0u);
}

TEST_F(OrderingTest, HistoryHalvesAllAtOnceAtTheLimit) {
  ClearHistory();
  const MoveCode a = MakeMoveCode(0x06, 0x25, KNIGHT), b = MakeMoveCode(0x01, 0x22, KNIGHT);
  AddHistory(BLACK, b, 1000);
  AddHistory(WHITE, a, HISTORY_LIMIT - 10);
  EXPECT_EQ(HistoryValue(WHITE, a), HISTORY_LIMIT - 10);
  AddHistory(WHITE, a, 10);
  EXPECT_EQ(HistoryValue(WHITE, a), HISTORY_LIMIT / 2);
  EXPECT_EQ(HistoryValue(BLACK, b), 500u);
  ClearHistory();
}

}  // namespace
