// The perft developer tool, run as a process.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "board_test_util.h"

namespace {

using namespace board_test;

// Runs the built perft tool as a child process through popen, with arguments on a shell command
// line. The tests collect its standard output and exit status and compare them with known counts
// and with the engine's own move generation and text. The fixture skips every test when the binary
// is not in the tools directory. The tests cover the divide listing, Chess960 castling text,
// failure on bad input and the bench report.
struct RunResult {
  std::string out;
  int status;
};

std::string ToolPath() { return std::string(VORNA_TOOLS_DIR) + "/perft"; }

RunResult RunTool(const std::string& arguments) {
  // Standard error is discarded, so only standard output is compared.
  std::string command = ToolPath() + " " + arguments + " 2>/dev/null";
  // The status stays -1 if the pipe cannot be opened or the process does not exit normally.
  RunResult result{"", -1};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  int status = pclose(pipe);
  // Only a normal exit yields its exit code. A signal-terminated run counts as -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class PerftTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(ToolPath())) GTEST_SKIP() << "perft tool not built";
  }
};

// "<move>: <count>" per legal root move in generation order, then the total.
TEST_F(PerftTool, DividesKiwipete) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  RunResult r = RunTool(std::string("\"") + fen + "\" 2");
  ASSERT_EQ(r.status, 0);
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> moves;
  u64 sum = 0;
  std::string last;
  while (std::getline(lines, line)) {
    last = line;
    size_t colon = line.find(": ");
    // The total line ends the per-move lines. Each earlier line must have the "move: count" form.
    if (line.rfind("Nodes searched: ", 0) == 0) break;
    ASSERT_NE(colon, std::string::npos) << line;
    moves.push_back(line.substr(0, colon));
    sum += std::stoull(line.substr(colon + 2));
  }
  EXPECT_EQ(last, "Nodes searched: 2039");
  EXPECT_EQ(sum, 2039u);
  SetPosition(fen);
  MoveEntry list[MAX_MOVES];
  // The divide lines must name the engine's legal root moves, in the order the generator yields
  // them.
  EXPECT_EQ(moves, Texts(Codes(list, GenerateLegalMoves(rootPosition, list))));
}

TEST_F(PerftTool, Chess960CastlingText) {
  RunResult standard = RunTool("\"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\" 1");
  RunResult chess960 = RunTool("--chess960 \"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\" 1");
  EXPECT_NE(standard.out.find("e1g1: 1\n"), std::string::npos);
  EXPECT_NE(chess960.out.find("e1h1: 1\n"), std::string::npos);
  EXPECT_NE(chess960.out.find("e1a1: 1\n"), std::string::npos);
  // With castling available on both sides, the depth-1 total is 26 in Chess960 text as well.
  EXPECT_NE(chess960.out.find("Nodes searched: 26\n"), std::string::npos);
}

TEST_F(PerftTool, BadFenFails) {
  RunResult r = RunTool("\"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w\" 3");
  // A FEN with a rank of 9 files makes the tool print only this line and exit nonzero. A
  // non-numeric depth must also fail.
  EXPECT_EQ(r.out, "Error FEN\n");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(RunTool("\"" + std::string(START_FEN) + "\" x").status, 0);
}

TEST_F(PerftTool, BenchPrintsSpeed) {
  RunResult r = RunTool("--bench \"" + std::string(START_FEN) + "\" 3");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Nodes searched: 8902\n"), std::string::npos);
  EXPECT_NE(r.out.find("Nodes per second: "), std::string::npos);
}

}  // namespace
