// The quiescence scores of the root list: its searches share one count of
// quiescence nodes, so checks are looked at only until 400 nodes of the
// whole list; each search starts the count anew.
#include <memory>

#include "board/fen.h"
#include "search/hash.h"
#include "search/root_search.h"
#include "search/score.h"
#include "search/search_globals.h"
#include "search_fixture.h"

namespace {

// Rb8+ leaves one reply, Kh7, after which the quiescence search may look at
// checks again and finds Qh5 mate; the black rooks keep the material even.
const char* const CHECK_THEN_MATE = "6k1/5pp1/8/8/8/r7/r4PPP/1R1Q2K1 w - - 0 1";

struct QuiescenceCountCase {
  const char* name;
  int earlierRootMoves;     // root moves added before Rb8+ in the same list
  bool searchBefore;        // a search of 400 root moves came before this one
  bool mateSeen;
};

const QuiescenceCountCase CASES[] = {
    {"first in the list", 0, false, true},
    {"after 400 root moves", 400, false, false},
    {"first after a search that counted past 400", 0, true, true},
};

using RootListTest = SearchTest;

TEST_F(RootListTest, ChecksInTheRootListsQuiescenceStopAfter400NodesOfTheWholeList) {
  auto list = std::make_unique<RootMoveList>();
  auto stack = std::make_unique<SearchStack>();
  for (const QuiescenceCountCase& c : CASES) {
    SCOPED_TRACE(c.name);
    theHash.Clear();
    cPosition position = LoadFen(CHECK_THEN_MATE);
    const MoveCode check = ParseMove("b1b8");
    const MoveCode quiet = ParseMove("h2h3");
    ASSERT_NE(check, 0u);
    ASSERT_NE(quiet, 0u);
    auto addMoves = [&](int quietMoves) {
      list->count = 0;
      ClearSearchStack(*stack);
      for (int i = 0; i < quietMoves; ++i) AddRootMove(position, stack->entries, quiet, *list);
    };
    ResetSearch();
    if (c.searchBefore) {
      addMoves(400);
      ResetSearch();
    }
    addMoves(c.earlierRootMoves);
    AddRootMove(position, stack->entries, check, *list);
    ASSERT_EQ(list->count, c.earlierRootMoves + 1);
    const i32 score = list->entries[c.earlierRootMoves].quiescenceScore;
    EXPECT_EQ(score >= MATE_FOUND, c.mateSeen) << score;
  }
}

}  // namespace
