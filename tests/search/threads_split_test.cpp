// Split points by hand: stops that reach nested helpers, splits refused to
// stopped or deeply nested owners, a split point voided by a stop from
// outside, a move whose window was built on an alpha that has risen since,
// and idle threads joining split points opened earlier.
#include <chrono>
#include <string>
#include <thread>

#include "board/engine_params.h"
#include "board/fen.h"
#include "search/search_globals.h"
#include "search/split.h"
#include "search/threads.h"
#include "threads_fixture.h"
#include "threads_node.h"

namespace {

const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";   // d1d8
const char* const MIDDLEGAME = "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1";
constexpr i32 MATE_AT_PLY_2 = MATE_SCORE - 2;

class ThreadsSplit : public ThreadsTest {
 protected:
  void SetUp() override {
    ThreadsTest::SetUp();
    ResetSearch();
    searchLimits.infinite = true;   // the command thread's polls must not stop anything
    currentSearchState = SEARCH_RUNNING;
  }
  void TearDown() override {
    threadSlots[0].activeSplit = nullptr;
    threadSlots[0].stop = false;
    currentSearchState = SEARCH_IDLE;
  }
};

TEST_F(ThreadsSplit, StopOfAnySplitPointAboveReachesTheThreadsBelowIt) {
  SplitNode outer(MIDDLEGAME, -100, 100, 600, 1), inner(MIDDLEGAME, -100, 100, 600, 2);
  inner.sp->parent = outer.sp.get();
  threadSlots[0].activeSplit = inner.sp.get();   // thread 0 helps the inner one
  RaiseStopHints();   // as entering a split point does
  EXPECT_FALSE(ThreadStopped(0));
  EXPECT_FALSE(stopHints[0].raised.load());   // nothing found: later checks read the hint only
  EXPECT_FALSE(ThreadStopped(0));
  // Each flag as a cut-off or a stop sets it: the flag, then the hints.
  outer.sp->stop = true;   // a cut-off two levels up
  RaiseStopHints();
  EXPECT_TRUE(ThreadStopped(0));
  EXPECT_TRUE(ThreadStopped(0));   // the hint stays up while the stop holds
  outer.sp->stop = false;
  inner.sp->stop = true;
  RaiseStopHints();
  EXPECT_TRUE(ThreadStopped(0));
  inner.sp->stop = false;
  threadSlots[1].stop = true;   // the owner of the outer split point is stopped
  RaiseStopHints();
  EXPECT_TRUE(ThreadStopped(0));
  threadSlots[1].stop = false;
  EXPECT_FALSE(ThreadStopped(0));
  currentSearchState = SEARCH_STOP;   // read at every check, no hint needed
  EXPECT_TRUE(ThreadStopped(0));
}

TEST_F(ThreadsSplit, RefusedToAStoppedOwnerAndBeyondEightLevels) {
  engineParams.maxCpus = 8;
  WakeWorkerThreads();
  ASSERT_TRUE(IdleWorkerExists(0));
  SplitNode node(MIDDLEGAME, -100, 100, 600, 0);
  SplitNode stopped(MIDDLEGAME, -100, 100, 600, 3);
  stopped.sp->stop = true;
  const u64 splitsBefore = SplitCount();
  auto trySplit = [&] {
    i32 alpha = -100, beta = 100, best = -200, searched = 1;
    SearchStackEntry* entries = node.stack->entries;
    return Split(node.position, entries, SplitNode::PLY, &alpha, &beta, true, &best, 600, &searched,
                 entries[SplitNode::PLY].moves, entries[SplitNode::PLY + 1].moves, 0);
  };

  threadSlots[0].stop = true;
  EXPECT_FALSE(trySplit());
  threadSlots[0].stop = false;
  threadSlots[0].activeSplit = stopped.sp.get();   // working under a cut-off split point
  EXPECT_FALSE(trySplit());
  threadSlots[0].activeSplit = nullptr;
  currentSearchState = SEARCH_STOP;
  EXPECT_FALSE(trySplit());
  currentSearchState = SEARCH_RUNNING;
  splitPointCount[0] = MAX_SPLIT_LEVELS;
  EXPECT_FALSE(trySplit());
  splitPointCount[0] = 0;
  EXPECT_EQ(SplitCount(), splitsBefore);
  engineParams.maxCpus = 1;
  WakeWorkerThreads();
}

TEST_F(ThreadsSplit, AloneAWorkerSearchesEveryMoveAndWritesTheOwnersVariation) {
  SplitNode node(MATE_IN_ONE, -SCORE_INFINITE, SCORE_INFINITE, 180, 0);
  SplitWorker(node.sp.get(), 0);
  const SplitPoint& sp = *node.sp;
  EXPECT_EQ(MovesSearched(sp), node.legalMoves);
  EXPECT_GE(sp.handedOut.load(), sp.handOutCount);
  EXPECT_EQ(sp.bestScore, MATE_AT_PLY_2);
  EXPECT_EQ(sp.alpha.load(), MATE_AT_PLY_2);
  EXPECT_EQ(MoveText(node.stack->entries[SplitNode::PLY].pv[SplitNode::PLY]), "d1d8");
  EXPECT_FALSE(sp.aborted.load());
  EXPECT_EQ(sp.workers.load(), 0);
  EXPECT_FALSE(sp.slaves[0].load());
  EXPECT_EQ(threadSlots[0].activeSplit, nullptr);
}

TEST_F(ThreadsSplit, LeavingOnAStopFromOutsideVoidsTheSplitPointButAnOwnCutOffDoesNot) {
  SplitNode outside(MIDDLEGAME, -100, 100, 600, 1);
  outside.sp->stop = true;
  SplitNode voided(MIDDLEGAME, -100, 100, 600, 0);
  voided.sp->parent = outside.sp.get();
  SplitWorker(voided.sp.get(), 0);
  EXPECT_TRUE(voided.sp->aborted.load());
  EXPECT_EQ(voided.sp->workers.load(), 0);
  EXPECT_EQ(MovesSearched(*voided.sp), 0);

  SplitNode cut(MIDDLEGAME, -100, 100, 600, 0);
  cut.sp->stop = true;
  SplitWorker(cut.sp.get(), 0);
  EXPECT_FALSE(cut.sp->aborted.load());
  EXPECT_EQ(cut.sp->workers.load(), 0);
  EXPECT_EQ(threadSlots[0].activeSplit, nullptr);
}

// The window of a move is built on the alpha read when it was taken; by the
// time the first search returns, another thread has raised alpha. A move
// that beats the old alpha must still be searched with the new one.
TEST_F(ThreadsSplit, AMoveAboveItsStaleAlphaIsSearchedAgainWithTheCurrentWindow) {
  SplitNode node(MATE_IN_ONE, -SCORE_INFINITE, SCORE_INFINITE, 180, 0);
  node.sp->alpha = 5000;   // raised meanwhile by another move
  const MoveCode mate = ParseMove("d1d8");
  SplitPoint& sp = *node.sp;
  SearchStackEntry* stack = node.stack->entries;
  EXPECT_EQ(SearchSplitMove(sp, node.position, stack, mate, 1, 0, 0), MATE_AT_PLY_2);
  // A king move (a rook up, far below 5000) beats the old alpha only: the
  // result stays an upper bound at or below the current one.
  EXPECT_LE(SearchSplitMove(sp, node.position, stack, ParseMove("g1f1"), 5, 0, 0), 5000);
}

// Which open split points an idle thread may join after the split: any one
// with moves left when it has no split point of its own; when it waits at
// its own, only one opened inside the work for that one.
struct JoinCase {
  const char* name;
  bool joinerWaits;         // the joiner waits at a split point of its own
  bool insideJoinersWork;   // the other split point was opened under it
  bool open;                // its bit in openSplitPoints
  int workers;
  bool cutOff;
  bool joins;
};

const JoinCase JOIN_CASES[] = {
    {"free thread", false, false, true, 2, false, true},
    {"no moves left", false, false, false, 2, false, false},
    {"being closed", false, false, true, 0, false, false},
    {"cut off", false, false, true, 2, true, false},
    {"owner, foreign split point", true, false, true, 2, false, false},
    {"owner, its helper's split point", true, true, true, 2, false, true},
};

TEST_F(ThreadsSplit, IdleThreadsJoinOpenSplitPointsTheRulesLetThemHelp) {
  // Workers stay asleep: the threads below act through their slots only.
  currentSearchState = SEARCH_IDLE;
  engineParams.maxCpus = 8;
  WakeWorkerThreads();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  constexpr int OWNER = 3, JOINER = 5;
  SplitPoint& joinersOwn = splitPoints[JOINER * MAX_SPLIT_LEVELS];
  SplitPoint& other = splitPoints[OWNER * MAX_SPLIT_LEVELS];
  for (const JoinCase& c : JOIN_CASES) {
    SCOPED_TRACE(c.name);
    splitPointCount[JOINER] = c.joinerWaits ? 1 : 0;
    joinersOwn.parent = nullptr;
    splitPointCount[OWNER] = 1;
    other.parent = c.insideJoinersWork ? &joinersOwn : nullptr;
    other.master = OWNER;
    other.alpha = -100;
    other.beta = 100;
    other.stop = c.cutOff;
    other.workers = c.workers;
    for (std::atomic<bool>& slave : other.slaves) slave = false;
    openSplitPoints = c.open ? u64{1} << (OWNER * MAX_SPLIT_LEVELS) : 0;
    threadSlots[JOINER].idle = true;
    threadSlots[JOINER].refusedOpen = 0;

    SplitPoint* joined = JoinSplitPoint(JOINER);
    EXPECT_EQ(joined, c.joins ? &other : nullptr);
    EXPECT_EQ(other.workers.load(), c.workers + (c.joins ? 1 : 0));
    EXPECT_EQ(other.slaves[JOINER].load(), c.joins);
    EXPECT_EQ(threadSlots[JOINER].idle.load(), !c.joins);
  }
  // Never its own split point, even when it is the only open one.
  splitPointCount[JOINER] = 1;
  joinersOwn.master = JOINER;
  joinersOwn.stop = false;
  joinersOwn.workers = 2;
  openSplitPoints = u64{1} << (JOINER * MAX_SPLIT_LEVELS);
  threadSlots[JOINER].idle = true;
  EXPECT_EQ(JoinSplitPoint(JOINER), nullptr);
  // A set of open split points found unfit is not searched again.
  splitPointCount[JOINER] = 1;
  other.parent = nullptr;
  other.stop = false;
  other.workers = 2;
  openSplitPoints = u64{1} << (OWNER * MAX_SPLIT_LEVELS);
  EXPECT_EQ(JoinSplitPoint(JOINER), nullptr);   // foreign to its own split point
  splitPointCount[JOINER] = 0;                  // now free, but the set is unchanged
  EXPECT_EQ(JoinSplitPoint(JOINER), nullptr);
  openSplitPoints |= u64{1} << (OWNER * MAX_SPLIT_LEVELS + 1);   // a change: looked at again
  EXPECT_EQ(JoinSplitPoint(JOINER), &other);
  threadSlots[JOINER].refusedOpen = 0;

  openSplitPoints = 0;
  splitPointCount[JOINER] = 0;
  splitPointCount[OWNER] = 0;
  other.workers = 0;
  other.stop = false;
  other.slaves[JOINER] = false;
  engineParams.maxCpus = 1;
  WakeWorkerThreads();
}

}  // namespace
