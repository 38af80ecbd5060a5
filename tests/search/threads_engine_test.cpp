// The built engine behind pipes with several threads: Max CPUs 2, 3 and 8
// and changes between searches, "stop", "ponderhit", "quit" and the end of
// input during searches with 8 threads, and a bounded stress run of short
// searches with random thread counts and stops. Every search must answer a
// legal "bestmove" within the watchdog; every process must end with status
// 0 (a sanitizer report changes it).
#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/effort.h"
#include "threads_fixture.h"
#include "uci/engine_process.h"

namespace {

constexpr int WATCHDOG_MS = 30000;   // no single search may take longer to answer

const char* const FENS[] = {
    "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1",
    "1k1r3r/pp2qpp1/3b1n1p/3pNQ2/2pP1P2/2N1P3/PP4PP/1K1RR3 b - - 0 1",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
};

class ThreadsEngine : public SearchTest {
 protected:
  EngineProcess engine;

  void SetUp() override {
    SearchTest::SetUp();
    ASSERT_TRUE(engine.Started());
    engine.Send("setoption name OwnBook value false\n");
  }

  void Start(const std::string& fen, int cpus, const std::string& go) {
    engine.Send("setoption name Max CPUs value " + std::to_string(cpus) + "\nposition fen " + fen + "\n" + go + "\n");
  }

  // Waits for a line starting with prefix; false (with a failure) when the
  // watchdog runs out or the output ends.
  bool Expect(const std::string& prefix, std::string* found = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WATCHDOG_MS);
    std::string line;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !engine.ReadLine(line, static_cast<int>(left.count()))) {
        ADD_FAILURE() << "no \"" << prefix << "\" within " << WATCHDOG_MS << " ms";
        return false;
      }
      if (line.rfind(prefix, 0) == 0) {
        if (found) *found = line;
        return true;
      }
    }
  }

  // The answer of the current search: a legal move of the FEN.
  void ExpectLegalBestMove(const std::string& fen) {
    std::string line;
    if (!Expect("bestmove ", &line)) return;
    std::istringstream words(line);
    std::string word, move;
    words >> word >> move;
    EXPECT_TRUE(IsLegalText(fen, move)) << line << " for " << fen;
  }

  void QuitAndExpectCleanExit() {
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitForExit(WATCHDOG_MS), 0);
  }
};

TEST_F(ThreadsEngine, MaxCpusTwoThreeAndEightAndChangesBetweenSearches) {
  int n = 0;
  for (int cpus : {2, 3, 8, 1, 8, 2, 3}) {
    SCOPED_TRACE("Max CPUs " + std::to_string(cpus));
    const char* fen = FENS[n++ % 3];
    Start(fen, cpus, "go depth 7");
    ExpectLegalBestMove(fen);
  }
  engine.Send("isready\n");
  Expect("readyok");
  QuitAndExpectCleanExit();
}

TEST_F(ThreadsEngine, StopAndPonderhitWithEightThreads) {
  Start(FENS[0], 8, "go infinite");
  Expect("info depth 6");
  engine.Send("stop\n");
  ExpectLegalBestMove(FENS[0]);

  Start(FENS[1], 8, "go ponder wtime 4000 btime 4000");
  Expect("info depth 5");
  engine.Send("ponderhit\n");   // a timed search from here: it ends by itself
  ExpectLegalBestMove(FENS[1]);
  QuitAndExpectCleanExit();
}

TEST_F(ThreadsEngine, QuitDuringAnEightThreadSearchEndsEveryThreadAndTheProcess) {
  Start(FENS[0], 8, "go infinite");
  Expect("info depth 6");
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(WATCHDOG_MS), 0);
}

TEST_F(ThreadsEngine, EndOfInputDuringAnEightThreadSearchEndsTheProcess) {
  Start(FENS[1], 8, "go infinite");
  Expect("info depth 6");
  engine.CloseInput();
  EXPECT_EQ(engine.WaitForExit(WATCHDOG_MS), 0);
}

// Many short searches: random thread counts, positions and limits, stops
// after random delays (also at once, before any split), ponder hits.
TEST_F(ThreadsEngine, StressOfShortSearchesWithRandomStopsAndThreadCounts) {
  constexpr int SEARCHES = UnlessSanitized(150, 40);
  std::mt19937 random(20240611);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < SEARCHES && !HasFailure(); ++i) {
    const std::string fen = FENS[pick(6)];
    const int cpus = 1 + pick(8);
    const int delayMs = pick(4) == 0 ? 0 : pick(40);
    SCOPED_TRACE("search " + std::to_string(i) + ", Max CPUs " + std::to_string(cpus) + ", " + fen);
    switch (pick(5)) {
      case 0:
        Start(fen, cpus, "go infinite");
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        engine.Send("stop\n");
        break;
      case 1:
        Start(fen, cpus, "go movetime " + std::to_string(1 + delayMs));
        break;
      case 2:
        Start(fen, cpus, "go depth " + std::to_string(1 + pick(7)));
        break;
      case 3:
        Start(fen, cpus, "go nodes " + std::to_string(1 + pick(50000)));
        break;
      default:
        Start(fen, cpus, "go ponder wtime 1000 btime 1000 winc 10 binc 10");
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        engine.Send(pick(2) ? "ponderhit\n" : "stop\n");
        break;
    }
    ExpectLegalBestMove(fen);
  }
  QuitAndExpectCleanExit();
}

}  // namespace
