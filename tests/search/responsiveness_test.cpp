// The built engine behind pipes: "stop" and "isready" during a search are
// answered at once. ("quit" and the end of input during a search are
// covered by the front end's pipe tests.)
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/effort.h"
#include "uci/engine_process.h"

namespace {

constexpr long kAnswerMs = UnlessSanitized(100, 1000);   // instrumented builds are several times slower

long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Starts "go infinite" and waits until the search has printed a line.
void StartInfiniteSearch(EngineProcess& engine) {
  ASSERT_TRUE(engine.Started());
  engine.Send("setoption name OwnBook value false\nsetoption name Max CPUs value 1\n");
  engine.Send("position fen r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1\ngo infinite\n");
  ASSERT_TRUE(engine.ReadUntil("info depth 5"));
}

TEST(Responsiveness, StopDuringInfiniteSearchAnswersWithinTheBound) {
  EngineProcess engine;
  StartInfiniteSearch(engine);
  auto start = std::chrono::steady_clock::now();
  engine.Send("stop\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  EXPECT_LE(MillisecondsSince(start), kAnswerMs);
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

TEST(Responsiveness, IsreadyDuringSearchIsAnsweredAtOnceAndTheSearchGoesOn) {
  EngineProcess engine;
  StartInfiniteSearch(engine);
  auto start = std::chrono::steady_clock::now();
  engine.Send("isready\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("readyok", &seen));
  EXPECT_LE(MillisecondsSince(start), kAnswerMs);
  for (const std::string& line : seen) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << line;
  // Still searching: only "stop" brings the answer.
  engine.Send("stop\n");
  ASSERT_TRUE(engine.ReadUntil("bestmove "));
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

}  // namespace
