// Commands read during a search through a real pipe: "stop", "quit", the end
// of input, "isready" (answered at once), "ponderhit", and dropped lines.
#include <unistd.h>

#include <string>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/input.h"
#include "search/poll.h"
#include "search/search_globals.h"
#include "search_fixture.h"
#include "uci/capture_output.h"

namespace {

// Each test gets a fresh pipe whose read end is the engine's input descriptor, so text written
// with Send reaches PollInput as if it had been typed.
class PollTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    ASSERT_EQ(::pipe(pipeFds), 0);
    SetInputDescriptor(pipeFds[0]);
  }
  void TearDown() override {
    // Input is switched away from the pipe before its read end is closed below.
    UseQuietInput();
    CloseWriter();
    ::close(pipeFds[0]);
  }
  void Send(const std::string& text) { ASSERT_EQ(::write(pipeFds[1], text.data(), text.size()), (ssize_t)text.size()); }
  // Setting the writer to -1 lets TearDown call this again after a test has already closed it,
  // without closing a descriptor twice.
  void CloseWriter() {
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    pipeFds[1] = -1;
  }
  int pipeFds[2] = {-1, -1};
};

// Only infinite is set, so these searches rely on a command read from the pipe to end them.
GoLimits Infinite() {
  GoLimits limits;
  limits.infinite = true;
  return limits;
}

const char* const kFen = "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1";

TEST_F(PollTest, LinesDuringASearchTable) {
  const struct {
    const char* input;
    SearchState state;
    bool quit;
    const char* reply;
  } cases[] = {
      {"stop\n", SEARCH_STOP, false, ""},
      {"STOP please\r\n", SEARCH_STOP, false, ""},
      {"quit\n", SEARCH_STOP, true, ""},
      {"QuitNow\n", SEARCH_STOP, true, ""},
      {"isready\n", SEARCH_RUNNING, false, "readyok\n"},
      {"position startpos\n", SEARCH_RUNNING, false, ""},
      {"go depth 3\n", SEARCH_RUNNING, false, ""},
      {"sto", SEARCH_RUNNING, false, ""},   // a partial line waits
  };
  // Every case restarts from the same state and input descriptor. Afterwards, leftover input is
  // drained so the next case begins empty. The partial "sto" has no newline, so PollInput treats
  // it as an unfinished line and sets neither stop nor quit.
  for (const auto& c : cases) {
    SetInputDescriptor(pipeFds[0]);
    searchProgress.quitRequested = false;
    currentSearchState = SEARCH_RUNNING;
    Send(c.input);
    std::string out = CaptureOutput([] { PollInput(); });
    EXPECT_EQ(currentSearchState.load(), c.state) << c.input;
    EXPECT_EQ(searchProgress.quitRequested, c.quit) << c.input;
    EXPECT_EQ(out, c.reply) << c.input;
    std::string rest;
    while (TryReadLine(rest)) {
    }
  }
  // quitRequested is shared global state; it is reset so later tests do not inherit it.
  searchProgress.quitRequested = false;
}

TEST_F(PollTest, EndOfInputCountsAsQuit) {
  currentSearchState = SEARCH_RUNNING;
  searchProgress.quitRequested = false;
  // Closing the only writer makes the next read on the pipe report end of input.
  CloseWriter();
  PollInput();
  EXPECT_EQ(currentSearchState.load(), SEARCH_STOP);
  EXPECT_TRUE(searchProgress.quitRequested);
  searchProgress.quitRequested = false;
}

TEST_F(PollTest, StopRightAfterGoEndsAnInfiniteSearchWithALegalMove) {
  // Both lines are in the pipe before the search begins; exactly one readyok must appear in the
  // output.
  Send("isready\nstop\n");   // both in one write: both are seen
  SearchResult result = RunSearch(kFen, Infinite());
  EXPECT_NE(result.bestMove, MOVE_NULL);
  EXPECT_FALSE(searchProgress.quitRequested);
  int ready = 0;
  for (const std::string& line : result.lines) ready += line == "readyok";
  EXPECT_EQ(ready, 1);
}

TEST_F(PollTest, QuitDuringSearchIsReportedForTheCaller) {
  Send("quit\n");
  RunSearch(kFen, Infinite());
  EXPECT_TRUE(searchProgress.quitRequested);
  searchProgress.quitRequested = false;
}

// Runs a search in another thread so that the test can talk to it.
class BackgroundSearch {
 public:
  // The thread member is declared after result and done, so both exist before the thread's lambda
  // first writes to them.
  BackgroundSearch(const char* fen, const GoLimits& limits)
      : thread([this, fen, limits] {
          result = RunSearch(fen, limits);
          done = true;
        }) {}
  // Destroying a joinable std::thread calls std::terminate, so the thread is joined here when
  // Finish was never called.
  ~BackgroundSearch() {
    if (thread.joinable()) thread.join();
  }
  SearchResult Finish() {
    thread.join();
    return result;
  }
  std::atomic<bool> done{false};

 private:
  SearchResult result;
  std::thread thread;
};

TEST_F(PollTest, PonderingWaitsForPonderhitBeforeTheDepthLimitAnswers) {
  GoLimits limits;
  limits.ponder = true;
  limits.depth = 3;
  BackgroundSearch search(kFen, limits);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // far more than depth 3 needs
  EXPECT_FALSE(search.done) << "answered before ponderhit";
  // isready is answered while pondering, before ponderhit ends the search, and the test expects
  // readyok as the last output line.
  Send("isready\n");
  Send("ponderhit\n");
  SearchResult result = search.Finish();
  EXPECT_NE(result.bestMove, MOVE_NULL);
  ASSERT_FALSE(result.lines.empty());
  EXPECT_EQ(result.lines.back(), "readyok");
}

TEST_F(PollTest, InfiniteSearchWithoutLegalMovesWaitsForStop) {
  // Black to move has no legal move and is not in check.
  BackgroundSearch search("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", Infinite());   // stalemate
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(search.done) << "answered before stop";
  Send("stop\n");
  SearchResult result = search.Finish();
  // With no legal move, the result carries MOVE_NULL as its best move.
  EXPECT_EQ(result.bestMove, MOVE_NULL);
}

}  // namespace
