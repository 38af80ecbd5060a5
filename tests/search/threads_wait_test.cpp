// The command thread waiting at its own split point, with no node of its
// own to search, still polls: "stop", "quit", "ponderhit", the node limit
// and "movetime" act while it waits.
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/input.h"
#include "search/search_globals.h"
#include "search/search_start.h"
#include "search/threads.h"
#include "threads_fixture.h"
#include "threads_node.h"

namespace {

const char* const MIDDLEGAME = "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1";

struct WaitCase {
  const char* name;
  const char* input;        // line waiting on standard input, empty for none
  SearchState before;
  SearchState after;
  bool quit;
  u32 nodeLimit;
  u32 moveTime;
  u64 helperNodes;          // nodes the helper "searches" meanwhile
};

const WaitCase CASES[] = {
    {"stop", "stop\n", SEARCH_RUNNING, SEARCH_STOP, false, 0, 0, 0},
    {"quit", "QUIT\n", SEARCH_RUNNING, SEARCH_STOP, true, 0, 0, 0},
    {"ponderhit", "ponderhit\n", SEARCH_PONDERING, SEARCH_PONDERHIT, false, 0, 0, 0},
    {"node limit", "", SEARCH_RUNNING, SEARCH_STOP, false, 5000, 0, 100000},
    {"movetime", "", SEARCH_RUNNING, SEARCH_STOP, false, 0, 1, 0},
};

class ThreadsWait : public ThreadsTest {
 protected:
  void TearDown() override {
    UseQuietInput();
    currentSearchState = SEARCH_IDLE;
    searchProgress.quitRequested = false;
    ResetSearch();
  }
};

void WaitAtSplitPoint(const WaitCase& c) {
  SCOPED_TRACE(c.name);
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::write(input[1], c.input, std::string(c.input).size()), static_cast<ssize_t>(std::string(c.input).size()));
  SetInputDescriptor(input[0]);

  ResetSearch();
  searchProgress.iterationDepth = 2;   // past the first iteration: limits apply
  searchLimits.infinite = c.moveTime != 0 || c.nodeLimit != 0;   // as "go" makes it for these limits
  searchClock.budget = searchClock.hardLimit = 1000000;
  searchLimits.nodes = c.nodeLimit;
  searchLimits.moveTime = c.moveTime;
  searchLimits.pollInterval = 20000;
  currentSearchState = c.before;

  // Thread 0 has finished its own moves at the split point; one helper is
  // still busy and leaves only once the state shows the command acted.
  SplitNode node(MIDDLEGAME, -100, 100, 600, 0);
  node.sp->slaves[0] = false;
  threadSlots[0].idle = true;
  std::thread helper([&] {
    threadCounters[1].nodes.fetch_add(c.helperNodes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (currentSearchState.load() == c.before && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    node.sp->workers.fetch_sub(1);
  });
  ThreadLoop(0, node.sp.get());
  helper.join();

  EXPECT_EQ(currentSearchState.load(), c.after);
  EXPECT_EQ(searchProgress.quitRequested, c.quit);
  EXPECT_FALSE(threadSlots[0].idle.load());
  UseQuietInput();
  ::close(input[0]);
  ::close(input[1]);
  searchProgress.quitRequested = false;
}

TEST_F(ThreadsWait, CommandThreadPollsWhileWaitingAtItsSplitPoint) {
  for (const WaitCase& c : CASES) WaitAtSplitPoint(c);
}

}  // namespace
