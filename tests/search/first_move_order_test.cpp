// The first move taken before the others are ordered: over positions of
// random games from the bench positions, OrderMovesFirstApart finds the entry
// that the pick takes first, sets the recapture flag as OrderMoves does, and
// once FinishCaptureKeys has run, after the first move's search has reordered
// the piece lists, every key equals OrderMoves' own.
#include <memory>
#include <random>
#include <vector>

#include "board/exchange.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/order.h"
#include "search/search_stack.h"
#include "search_fixture.h"
#include "uci/bench.h"

namespace {

using FirstMoveOrderTest = SearchTest;

bool AtMostOneQueenEach(const cPosition& position) {
  return position.pieceCount[WHITE][QUEEN] <= 1 && position.pieceCount[BLACK][QUEEN] <= 1;
}

// Makes and unmakes every capture: each captured piece comes back at the
// front of its piece list, as after a search below the node.
void ReorderPieceLists(cPosition& position) {
  MoveEntry list[MAX_MOVES];
  MoveEntry* end = GenerateMoves(position, list);
  for (MoveEntry* m = list; m < end; ++m) {
    if (MoveCaptured(m->move) == 0) continue;
    MoveUndo undo;
    MakeMove(position, m->move, undo);
    UnmakeMove(position, m->move, undo);
  }
}

// Positions along random games from each bench position, with the move that
// led to each one.
struct GamePosition {
  cPosition position;
  MoveCode lastMove;
};

std::vector<GamePosition> RandomGamePositions(u32 seed, int pliesPerGame) {
  std::mt19937 random(seed);
  std::vector<GamePosition> positions;
  for (const BenchPosition& bench : benchPositions) {
    cPosition position = LoadFen(bench.fen);
    MoveCode last = MOVE_NONE;
    for (int ply = 0; ply < pliesPerGame; ++ply) {
      positions.push_back({position, last});
      const std::vector<MoveCode> moves = LegalMoves(position);
      if (moves.empty()) break;
      // Captures twice as likely, so that recaptures come up.
      std::vector<MoveCode> weighted = moves;
      for (MoveCode m : moves)
        if (MoveCaptured(m) != 0) weighted.push_back(m);
      last = weighted[random() % weighted.size()];
      MoveUndo undo;
      MakeMove(position, last, undo);
    }
  }
  return positions;
}

// The game position as the node at ply 2: its moves generated, the last
// move, killers of this ply and of the grandparent, a mate killer one time in
// mateKillerOneIn, and history values, all drawn from the list. Returns the
// number of moves.
int SetUpNode(SearchStack& stack, const GamePosition& game, std::mt19937& random, u32 mateKillerOneIn) {
  const cPosition& position = game.position;
  ClearSearchStack(stack);
  SearchStackEntry* s = stack.entries;
  MoveEntry* begin = s[2].moves;
  MoveEntry* end = position.checkerCount ? GenerateEvasions(position, begin) : GenerateMoves(position, begin);
  SetChildMoves(s, 2, end);
  const int count = static_cast<int>(end - begin);
  if (count == 0) return 0;
  s[1].currentMove = game.lastMove;
  auto anyMove = [&] { return begin[random() % count].move; };
  s[2].killer1 = anyMove();
  s[2].killer2 = anyMove();
  s[0].killer1 = anyMove();
  s[0].killer2 = anyMove();
  s[2].mateKiller = random() % mateKillerOneIn == 0 ? anyMove() : MOVE_NONE;
  const Colour side = static_cast<Colour>(position.sideToMove);
  for (int i = 0; i < 8; ++i) AddHistory(side, anyMove(), random() % 500);
  return count;
}

TEST_F(FirstMoveOrderTest, SameKeysFlagAndFirstPickAsOrderMoves) {
  auto stack = std::make_unique<SearchStack>();
  std::mt19937 random(12345);
  ClearHistory();
  int staged = 0, finished = 0;
  for (GamePosition& game : RandomGamePositions(7, 40)) {
    cPosition& position = game.position;
    if (position.checkerCount != 0 || !AtMostOneQueenEach(position)) continue;
    SearchStackEntry* s = stack->entries;
    const int count = SetUpNode(*stack, game, random, 4);
    if (count == 0) continue;
    MoveEntry* begin = s[2].moves;
    MoveEntry* end = begin + count;

    // First moves: each generated one as the table stores it, one that is
    // not generated here, and none.
    std::vector<MoveCode> firsts;
    for (MoveEntry* m = begin; m < end; ++m) firsts.push_back(m->move & 0x1FFFF);
    firsts.push_back(MakeMoveCode(0x00, 0x77, QUEEN) & 0x1FFFF);
    firsts.push_back(MOVE_NONE);
    const std::vector<MoveEntry> generated(begin, end);
    for (MoveCode first : firsts) {
      std::copy(generated.begin(), generated.end(), begin);
      s[2].recapture = false;
      OrderMoves(position, s, 2, first);
      const std::vector<MoveEntry> ordered(begin, end);
      const bool recapture = s[2].recapture;
      MoveEntry* cursor = begin;
      const MoveCode picked = PickNextMove(cursor, end, true);
      MoveEntry* pickedFrom = nullptr;   // where the pick found it, in the unpicked list
      for (int i = 0; i < count && !pickedFrom; ++i)
        if (ordered[i].move == picked) pickedFrom = begin + i;

      std::copy(generated.begin(), generated.end(), begin);
      s[2].recapture = false;
      MoveEntry* firstEntry = OrderMovesFirstApart(position, s, 2, first);
      EXPECT_EQ(s[2].recapture, recapture);
      if (firstEntry) {
        ++staged;
        EXPECT_EQ(firstEntry, pickedFrom);
        EXPECT_EQ(firstEntry->sortKey, KEY_FIRST_MOVE);
        const cPosition before = position;
        ReorderPieceLists(position);
        FinishCaptureKeys(position, begin, end);
        position = before;
        ++finished;
      } else {
        for (const MoveEntry& entry : ordered) EXPECT_NE(entry.sortKey, KEY_FIRST_MOVE);
      }
      for (int i = 0; i < count; ++i) ASSERT_EQ(begin[i].sortKey, ordered[i].sortKey) << MoveText(begin[i].move);
    }
  }
  EXPECT_GT(staged, 1000);
  EXPECT_GT(finished, 1000);
  ClearHistory();
}

// OrderMoves against the ordering rules written out plainly, with killers,
// a mate killer and first moves taken from the list (so that they share
// target squares with other moves), and history values set.
TEST_F(FirstMoveOrderTest, OrderMovesKeysFollowTheRules) {
  auto stack = std::make_unique<SearchStack>();
  std::mt19937 random(99);
  ClearHistory();
  int compared = 0;
  for (GamePosition& game : RandomGamePositions(5, 30)) {
    const cPosition& position = game.position;
    SearchStackEntry* s = stack->entries;
    const int count = SetUpNode(*stack, game, random, 2);
    if (count == 0) continue;
    MoveEntry* begin = s[2].moves;
    MoveEntry* end = begin + count;
    auto anyMove = [&] { return begin[random() % count].move; };
    const MoveCode first = random() % 4 ? anyMove() & 0x1FFFF : MOVE_NONE;
    OrderMoves(position, s, 2, first);

    const Square lastTo = MoveTo(game.lastMove);
    for (MoveEntry* entry = begin; entry < end; ++entry, ++compared) {
      const MoveCode m = entry->move;
      auto exchange = [&] { return EvaluateExchange(position, MoveFrom(m), MoveTo(m)); };
      i32 key;
      if (first != MOVE_NONE && (m & 0x1FFFF) == first) key = KEY_FIRST_MOVE;
      else if (m == s[2].mateKiller) key = KEY_MATE_KILLER;
      else if (MovePromotion(m) == QUEEN && exchange() >= 0) key = KEY_WINNING_CAPTURE + MoveCaptured(m);
      else if (MoveCaptured(m) != 0 && exchange() > 0 && MoveTo(m) == lastTo) key = KEY_WINNING_CAPTURE + exchange();
      else if (MoveCaptured(m) != 0) key = exchange() >= 0 ? KEY_CAPTURE + exchange() : exchange();
      else if (m == s[2].killer1) key = KEY_KILLER1;
      else if (m == s[2].killer2) key = KEY_KILLER2;
      else if (m == s[0].killer1) key = KEY_OLD_KILLER1;
      else if (m == s[0].killer2) key = KEY_OLD_KILLER2;
      else key = static_cast<i32>(HistoryValue(static_cast<Colour>(position.sideToMove), m));
      ASSERT_EQ(entry->sortKey, key) << MoveText(m);
    }
  }
  EXPECT_GT(compared, 20000);
  ClearHistory();
}

// What the deferred keys rely on: with at most one queen a side, no exchange
// result depends on the order of the piece lists.
TEST_F(FirstMoveOrderTest, ExchangeDoesNotDependOnPieceListOrderWithOneQueenEach) {
  int compared = 0;
  for (GamePosition& game : RandomGamePositions(11, 60)) {
    cPosition& position = game.position;
    if (!AtMostOneQueenEach(position)) continue;
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateMoves(position, list);
    std::vector<i32> values;
    for (MoveEntry* m = list; m < end; ++m) values.push_back(EvaluateExchange(position, MoveFrom(m->move), MoveTo(m->move)));
    ReorderPieceLists(position);
    for (MoveEntry* m = list; m < end; ++m, ++compared)
      ASSERT_EQ(EvaluateExchange(position, MoveFrom(m->move), MoveTo(m->move)), values[m - list]);
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
