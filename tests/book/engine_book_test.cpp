// End to end through the built engine: "go" answered from a written book.
#include <string>
#include <vector>

#include "book/book_test_util.h"
#include "uci/engine_process.h"

namespace ctgtest {
namespace {

constexpr EntryStats kGood{10, 30, 20, 0};

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The knights' dance: 4 plies that come back to the start position.
const std::string kDance = " g1f3 g8f6 f3g1 f6g8";

class EngineBook : public ::testing::Test {
 protected:
  void SetUp() override {
    // Book moves no search would choose, so an answer from the book shows.
    BookWriter writer;
    const TextPosition start = TextPosition::FromFen(START);
    writer.Add(start, {{"g1h3"}}, {});
    writer.Add(start.After("g1h3"), {}, kGood);
    // 59 plies into the dance: Black to move with its knight on f6.
    const TextPosition late = start.After("g1f3").After("g8f6").After("f3g1");
    writer.Add(late, {{"f6h5"}}, {});
    writer.Add(late.After("f6h5"), {}, kGood);
    book = writer.Write(dir.path(), "vorna");
    ASSERT_TRUE(engine.Started());
    engine.Send("uci\nsetoption name OwnBook value true\nsetoption name BookFile value " + book + "\nisready\n");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
  }
  void TearDown() override {
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitForExit(), 0);
  }

  // Sends the position and the go command; returns the lines up to the
  // bestmove. With stop, "stop" follows once the search has said something.
  std::vector<std::string> Go(const std::string& position, const std::string& go, bool stop = false) {
    std::vector<std::string> seen;
    engine.Send("position " + position + "\n" + go + "\n");
    if (stop) {
      std::string line;
      EXPECT_TRUE(engine.ReadLine(line));
      seen.push_back(line);
      if (line.rfind("bestmove", 0) == 0) return seen;   // answered without searching
      engine.Send("stop\n");
    }
    EXPECT_TRUE(engine.ReadUntil("bestmove", &seen));
    return seen;
  }
  static bool Searched(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      if (line.rfind("info", 0) == 0) return true;
    return false;
  }
  static std::string BestMove(const std::vector<std::string>& lines) {
    if (lines.empty() || lines.back().rfind("bestmove ", 0) != 0) return "";
    const std::string& line = lines.back();
    return line.substr(9, line.find(' ', 9) - 9);
  }

  TempDir dir;
  std::string book;
  EngineProcess engine;
};

TEST_F(EngineBook, BookPositionIsAnsweredAtOnce) {
  std::vector<std::string> lines = Go("startpos", "go wtime 60000 btime 60000");
  EXPECT_FALSE(Searched(lines));
  EXPECT_EQ(BestMove(lines), "g1h3");
  EXPECT_EQ(lines.back(), "bestmove g1h3 ");

  lines = Go("startpos moves" + Repeat(kDance, 14) + " g1f3 g8f6 f3g1", "go depth 3");   // ply 59
  EXPECT_FALSE(Searched(lines));
  EXPECT_EQ(BestMove(lines), "f6h5");
}

struct GoCase {
  std::string position, go;
  bool stop;
};

TEST_F(EngineBook, InfiniteOutsideTheBookAndLateInTheGameSearch) {
  const std::vector<GoCase> cases = {
      {"startpos", "go infinite", true},
      {"startpos moves e2e4", "go depth 3", false},                        // not in the book
      {"startpos moves" + Repeat(kDance, 15), "go depth 3", false},       // 60 plies played
  };
  for (const GoCase& c : cases) {
    std::vector<std::string> lines = Go(c.position, c.go, c.stop);
    EXPECT_TRUE(Searched(lines)) << c.go;
    EXPECT_NE(BestMove(lines), "g1h3") << c.go;
  }
}

// A book answer to "go ponder" would come before "ponderhit", and one to
// "searchmoves" could name a move outside the list: both must search.
TEST_F(EngineBook, PonderAndSearchmovesSearch) {
  const std::vector<GoCase> cases = {
      {"startpos", "go ponder wtime 60000 btime 60000", true},
      {"startpos", "go depth 3 searchmoves e2e4 d2d4", false},
  };
  for (const GoCase& c : cases) {
    std::vector<std::string> lines = Go(c.position, c.go, c.stop);
    EXPECT_TRUE(Searched(lines)) << c.go;
    EXPECT_NE(BestMove(lines), "g1h3") << c.go;
  }
}

TEST_F(EngineBook, MissingOrDamagedBookSearches) {
  for (const std::string& file : {dir.File("none.ctg"), std::string(2000, 'x')}) {
    engine.Send("setoption name BookFile value " + file + "\nisready\n");
    ASSERT_TRUE(engine.ReadUntil("readyok"));
    std::vector<std::string> lines = Go("startpos", "go depth 2");
    EXPECT_TRUE(Searched(lines)) << file.size();
  }
}

}  // namespace
}  // namespace ctgtest
