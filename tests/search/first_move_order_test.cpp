// The first move taken before the others are ordered: over positions of
// random games from the bench positions, OrderMovesFirstApart finds the entry
// that the pick takes first, sets the recapture flag as OrderMoves does, and
// once FinishCaptureKeys has run, after the first move's search has reordered
// the piece lists, every key equals OrderMoves' own at ordering time.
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

// Links the men of `code` in the given order (the squares it holds).
void SetListOrder(cPosition& position, int code, const std::vector<int>& squares) {
  PieceLink* links = position.pieceLinks;
  int after = position.next(ListHead(code));
  while (after < 120) after = position.next(after);
  int previous = ListHead(code);
  for (int square : squares) {
    links[previous].next = static_cast<u8>(square);
    links[square].prev = static_cast<u8>(previous);
    previous = square;
  }
  links[previous].next = static_cast<u8>(after);
  links[after].prev = static_cast<u8>(previous);
}

std::vector<int> ListOrder(const cPosition& position, int code) {
  std::vector<int> squares;
  for (int s = position.next(ListHead(code)); s < 120; s = position.next(s)) squares.push_back(s);
  return squares;
}

// Every list turned around, so that any two men of one code change places,
// as a search below the node may leave them (an unmade capture puts the man
// back at the head of its list; castling rebuilds the lists).
void ReversePieceLists(cPosition& position) {
  for (int code = 1; code <= 14; ++code) {
    if ((code & 7) == 0 || (code & 7) == 7) continue;
    std::vector<int> squares = ListOrder(position, code);
    SetListOrder(position, code, std::vector<int>(squares.rbegin(), squares.rend()));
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
    if (position.checkerCount != 0) continue;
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
        ReversePieceLists(position);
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

// Nf3xd4 takes a knight that a bishop defends; after the bishop is taken
// the rooks of both sides and the black queen come in, and which white rook
// goes first decides which black piece joins behind it: the rook from h4
// behind Rf4, the queen from d1 behind Rd2. The key is the one of the list
// order at ordering time, whatever the first move's search leaves.
const char* const ROOK_ORDER_DECIDES = "k7/b7/8/8/3n1R1r/5N2/K2R4/3q4 w - - 0 1";

struct RookOrderCase {
  const char* name;
  std::vector<const char*> rooksAtOrdering;
  std::vector<const char*> rooksAfterFirstMove;
  i32 exchange;
};

TEST_F(FirstMoveOrderTest, CaptureKeyFollowsThePieceListOrderAtOrdering) {
  const RookOrderCase cases[] = {
      {"rooks f4, d2", {"f4", "d2"}, {"d2", "f4"}, 0},
      {"rooks d2, f4", {"d2", "f4"}, {"f4", "d2"}, 512},
  };
  auto stack = std::make_unique<SearchStack>();
  for (const RookOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    cPosition position = LoadFen(ROOK_ORDER_DECIDES);
    auto squares = [](const std::vector<const char*>& names) {
      std::vector<int> result;
      for (const char* name : names) result.push_back((name[1] - '1') * 16 + (name[0] - 'a'));
      return result;
    };
    const MoveCode capture = ParseMove("f3d4");
    const MoveCode first = ParseMove("a2b1") & 0x1FFFF;   // a table move
    SetListOrder(position, WHITE_ROOK, squares(c.rooksAtOrdering));
    EXPECT_EQ(EvaluateExchange(position, MoveFrom(capture), MoveTo(capture)), c.exchange);

    ClearSearchStack(*stack);
    SearchStackEntry* s = stack->entries;
    MoveEntry* begin = s[2].moves;
    MoveEntry* end = GenerateMoves(position, begin);
    SetChildMoves(s, 2, end);
    auto keyOf = [&](MoveCode move) {
      for (MoveEntry* entry = begin; entry < end; ++entry)
        if (entry->move == move) return entry->sortKey;
      ADD_FAILURE() << "not generated";
      return 0;
    };
    OrderMoves(position, s, 2, first);
    EXPECT_EQ(keyOf(capture), KEY_CAPTURE + c.exchange);

    ASSERT_NE(OrderMovesFirstApart(position, s, 2, first), nullptr);
    SetListOrder(position, WHITE_ROOK, squares(c.rooksAfterFirstMove));
    FinishCaptureKeys(position, begin, end);
    EXPECT_EQ(keyOf(capture), KEY_CAPTURE + c.exchange);
  }
}

}  // namespace
