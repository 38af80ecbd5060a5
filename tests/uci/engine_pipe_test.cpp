// End-to-end exchanges with the built engine through pipes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movegen.h"
#include "capture_output.h"
#include "engine_process.h"
#include "engine_tables.h"
#include "support/temp_directory.h"
#include "uci/uci.h"
#include "uci_option_lines.h"

namespace {

// This is the exact output expected for "uci": the two id lines, every option line, then uciok.
const std::string UCI_TRANSCRIPT =
    std::string("id name Vorna 13.1 w32 MT\n"
                "id author Quennor\n") +
    UCI_OPTION_LINES + "uciok\n";

// The move of a "bestmove" line ("bestmove e2e4 ponder e7e5 " gives e2e4).
std::string BestMoveOf(const std::string& line) {
  // The move is the text between the first and second spaces. For "bestmove e2e4 " start is 9 and
  // the next space is at 13, giving "e2e4". With no second space, npos minus start runs to the end
  // of the line.
  std::size_t start = line.find(' ') + 1;
  return line.substr(start, line.find(' ', start) - start);
}

// Whether text names a legal move after "position <position>".
bool IsLegalAfter(const std::string& position, const std::string& text) {
  // This runs this process's own parser, not the child engine's, and captures its output so
  // rejection messages stay out of the test log. It replaces this process's root position.
  EnsureEngineTables();
  bool legal = false;
  CaptureOutput([&] {
    ParsePosition(position.c_str());
    MoveCode move = ParseMove(text.c_str());
    legal = move != MOVE_NULL && IsLegalByMake(rootPosition, move);
  });
  return legal;
}

// Answers "isready" with "readyok" and nothing else before it.
void ExpectResponsive(EngineProcess& engine) {
  // The very next line must be readyok, so any search output still pending fails this check. The
  // ASSERTs return only from this helper.
  ASSERT_TRUE(engine.Send("isready\n"));
  std::string line;
  ASSERT_TRUE(engine.ReadLine(line));
  EXPECT_EQ(line, "readyok");
}

// Line ends follow the system, as in a C program's text-mode output: CR LF
// on Windows, LF elsewhere.
#ifdef _WIN32
constexpr bool CR_LF_LINE_ENDS = true;
#else
constexpr bool CR_LF_LINE_ENDS = false;
#endif

// ReadAll returns once the engine closes its output after quit. The line-end counters kept by
// EngineProcess must total the transcript's line count and all be of the system's kind.
TEST(EnginePipe, UciTranscriptExactlyThenQuitExitsZero) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Started());
  engine.Send("uci\nquit\n");
  EXPECT_EQ(engine.ReadAll(), UCI_TRANSCRIPT);
  const int lines = engine.crLfLines + engine.lfLines;
  EXPECT_EQ(lines, static_cast<int>(std::count(UCI_TRANSCRIPT.begin(), UCI_TRANSCRIPT.end(), '\n')));
  EXPECT_EQ(CR_LF_LINE_ENDS ? engine.crLfLines : engine.lfLines, lines);
  EXPECT_EQ(engine.WaitForExit(), 0);
}

// With input closed and no command sent, the engine must see end of input and exit 0 without
// printing anything.
TEST(EnginePipe, ClosedInputEndsAtOnceWithoutOutput) {
  EngineProcess engine;
  engine.CloseInput();
  EXPECT_EQ(engine.ReadAll(), "");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

TEST(EnginePipe, ShortGameGetsLegalMovesUnderEveryKindOfLimit) {
  EngineProcess engine;
  engine.Send("uci\nsetoption name OwnBook value false\nucinewgame\n");
  // Waiting for the option's echo makes sure OwnBook is off before the first search.
  ASSERT_TRUE(engine.ReadUntil("cfg: [OwnBook: false]"));
  const char* goCommands[] = {
      "go depth 3",
      "go nodes 3000",
      "go movetime 50",
      "go wtime 2000 btime 2000",
      "go wtime 1000 btime 1000 winc 5000 binc 5000",
      "go wtime 3000 btime 3000 movestogo 1",
      "go depth 2 searchmoves a2a3 h2h3",
      "go depth 2 searchmoves a7a6 h7h6",
  };
  std::string position = "startpos moves";
  // Each answer is appended to the move list, so the sides alternate. With eight commands starting
  // from White, the seventh searchmoves restricts White and the eighth restricts Black.
  for (const char* go : goCommands) {
    engine.Send("position " + position + "\n" + go + "\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen)) << go;
    const std::string& reply = seen.back();
    // Each bestmove line must end in a space.
    EXPECT_EQ(reply.back(), ' ') << reply;
    std::string move = BestMoveOf(reply);
    EXPECT_TRUE(IsLegalAfter(position, move)) << position << " / " << go << " -> " << reply;
    position += " " + move;
  }
  // searchmoves is respected (the eighth move was Black's, from a7a6 or h7h6).
  std::string last = position.substr(position.rfind(' ') + 1);
  EXPECT_TRUE(last == "a7a6" || last == "h7h6") << last;
  ExpectResponsive(engine);
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

// The first line after setoption must be its echo, so the search adds nothing before its own
// output.
TEST(EnginePipe, GoBeforeAnyPositionSearchesTheStartPosition) {
  EngineProcess engine;
  engine.Send("setoption name OwnBook value false\ngo depth 2\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  EXPECT_EQ(seen.front(), "cfg: [OwnBook: false]");
  EXPECT_TRUE(IsLegalAfter("startpos", BestMoveOf(seen.back()))) << seen.back();
  // Command words count by their start, in any case: "GONE" is a "go".
  engine.Send("position moves e2e4\nGONE depth 2\n");
  seen.clear();
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  EXPECT_TRUE(IsLegalAfter("startpos moves e2e4", BestMoveOf(seen.back()))) << seen.back();
  // "Quitting now" ends the engine because only the start of the word is matched.
  engine.Send("Quitting now\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

TEST(EnginePipe, StopDuringInfiniteSearchAnswersBestmove) {
  EngineProcess engine;
  engine.Send("position startpos moves e2e4\ngo infinite\n");
  std::string line;
  // Waiting for search output makes sure the search is running before stop arrives.
  ASSERT_TRUE(engine.ReadUntil("info depth"));
  engine.Send("stop\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  EXPECT_TRUE(IsLegalAfter("startpos moves e2e4", BestMoveOf(seen.back()))) << seen.back();
  ExpectResponsive(engine);
}

// The engine is run twice, once ending with quit and once with closed input. Neither way may print
// a bestmove after the search is cut off.
TEST(EnginePipe, QuitOrEndOfInputDuringSearchExitsZeroWithoutBestmove) {
  for (bool closeInput : {false, true}) {
    EngineProcess engine;
    engine.Send("go infinite\n");
    ASSERT_TRUE(engine.ReadUntil("info depth"));
    if (closeInput) {
      engine.CloseInput();
    } else {
      engine.Send("quit\n");
    }
    std::string rest = engine.ReadAll();
    EXPECT_EQ(rest.find("bestmove"), std::string::npos) << rest;
    EXPECT_EQ(engine.WaitForExit(), 0) << (closeInput ? "end of input" : "quit");
  }
}

// A GUI may send "stop" in the same write as "go": the line already read
// into the engine's buffer must stop the search, not wait for more input.
TEST(EnginePipe, StopInTheSameWriteAsGoIsAnsweredAtOnce) {
  EngineProcess engine;
  engine.Send("setoption name OwnBook value false\nisready\n");
  ASSERT_TRUE(engine.ReadUntil("readyok"));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(engine.Send("position startpos moves e2e4\ngo infinite\nstop\n"));
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  // An infinite search never ends by itself, so an answer within five seconds means the buffered
  // stop was acted on.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(IsLegalAfter("startpos moves e2e4", BestMoveOf(seen.back()))) << seen.back();
  ExpectResponsive(engine);
}

// "go ponder" keeps its answer through "isready" until "ponderhit" turns it
// into a timed search, which then ends by itself.
TEST(EnginePipe, PonderAnswersOnlyAfterPonderhit) {
  EngineProcess engine;
  engine.Send("setoption name OwnBook value false\nposition startpos moves e2e4 e7e5\n"
              "go ponder wtime 2000 btime 2000\n");
  ASSERT_TRUE(engine.ReadUntil("info depth"));
  engine.Send("isready\n");
  std::vector<std::string> seen;
  // Every line up to readyok is collected, and none of them may be a bestmove while the ponder
  // search runs.
  ASSERT_TRUE(engine.ReadUntil("readyok", &seen));
  for (const std::string& line : seen) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << line;
  engine.Send("ponderhit\n");
  seen.clear();
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  EXPECT_TRUE(IsLegalAfter("startpos moves e2e4 e7e5", BestMoveOf(seen.back()))) << seen.back();
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

// Each bad line gets its one-line answer (or none) and leaves the engine
// where it was.
TEST(EnginePipe, BadLinesAreAnsweredAndTheGameGoesOn) {
  struct Case {
    const char* line;
    const char* answer;   // "" for none
  };
  const Case cases[] = {
      {"position fen not a fen", "Error FEN"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "Error FEN"},
      {"position startpos moves e2e4 e2e4", "Movimiento ilegal: e2e4"},
      {"position startpos moves e2e5", "Movimiento ilegal: e2e5"},
      {"nonsense words here", ""},
      {"", ""},
  };
  EngineProcess engine;
  engine.Send("setoption name OwnBook value false\nisready\n");
  ASSERT_TRUE(engine.ReadUntil("readyok"));
  for (const Case& c : cases) {
    // Each case first resets to d2d4 and ends with isready, so exactly the lines between belong to
    // the case.
    engine.Send("position startpos moves d2d4\n" + std::string(c.line) + "\nisready\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(engine.ReadUntil("readyok", &seen)) << c.line;
    std::vector<std::string> expected;
    // An empty answer adds no line, leaving readyok as the only expected one.
    if (*c.answer) expected.push_back(c.answer);
    expected.push_back("readyok");
    EXPECT_EQ(seen, expected) << c.line;
  }
  // A rejected FEN keeps the position before it.
  engine.Send("position startpos moves d2d4\nposition fen 8/8/8 w - - 0 1\ngo depth 2\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  EXPECT_EQ(seen.front(), "Error FEN");
  EXPECT_TRUE(IsLegalAfter("startpos moves d2d4", BestMoveOf(seen.back()))) << seen.back();
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

// Windows GUIs end lines with CR LF: the CR belongs to no word or value.
TEST(EnginePipe, CrLfLineEndsReadAsPlainLines) {
  EngineProcess engine;
  engine.Send("uci\r\nsetoption name OwnBook value false\r\nisready\r\n"
              "position startpos moves e2e4\r\ngo depth 3 searchmoves c7c5 e7e5\r\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  std::string transcript;
  // The lines before readyok must be exactly the uci transcript followed by the option's echo.
  for (std::size_t i = 0; i < seen.size() && seen[i] != "readyok"; ++i) transcript += seen[i] + "\n";
  EXPECT_EQ(transcript, UCI_TRANSCRIPT + "cfg: [OwnBook: false]\n");
  const std::string move = BestMoveOf(seen.back());
  EXPECT_TRUE(move == "c7c5" || move == "e7e5") << seen.back();
  engine.Send("quit\r\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

TEST(EnginePipe, ThreeThousandPlyGameIsPlayedAndSearched) {
  std::string position = "startpos moves";
  // Each four-ply knight cycle returns to the start, so after 3000 plies and e2e4 the position
  // equals the one after "startpos moves e2e4".
  for (int i = 0; i < 750; ++i) position += " g1f3 g8f6 f3g1 f6g8";
  position += " e2e4";
  EngineProcess engine;
  engine.Send("setoption name OwnBook value false\nposition " + position + "\ngo depth 3\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  // No rejection message means every one of the 3001 moves was accepted.
  for (const std::string& line : seen) EXPECT_EQ(line.find("Movimiento ilegal"), std::string::npos) << line;
  EXPECT_TRUE(IsLegalAfter("startpos moves e2e4", BestMoveOf(seen.back()))) << seen.back();
  ExpectResponsive(engine);
}

TEST(EnginePipe, HostileLinesLeaveTheEngineAnswering) {
  EngineProcess engine;
  std::string garbage;
  // These are printable characters from '!' to 'z', with no space or line end, so the 10000
  // characters form one line.
  for (int i = 0; i < 10000; ++i) garbage += static_cast<char>('!' + (i * 7919) % 90);
  std::string binary;
  // Every byte value appears except the line end, which is replaced by 0, so the binary data stays
  // on one line.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i % 256 == 10 ? 0 : i % 256);
  engine.Send(garbage + "\n");
  engine.Send(binary + "\n");
  engine.Send("go\n");   // no position set, no limits
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  EXPECT_TRUE(IsLegalAfter("startpos", BestMoveOf(seen.back()))) << seen.back();
  engine.Send("position fen " + garbage + "\n");
  engine.Send("position startpos moves " + garbage + "\n");
  engine.Send("position fen \xff\xfe\x01 moves e2e4\n");
  // This is a single line of 3 MiB without a line end until the last character.
  engine.Send(std::string(3 << 20, 'x') + "\n");   // longer than any line the engine keeps
  engine.Send("setoption name Hash value -99999999999999999999\n");
  engine.Send("setoption name " + garbage + " value " + garbage + "\n");
  // The go command holds an overflowing time, a zero movestogo and a "depth" with no number, and
  // must still end in a bestmove.
  engine.Send("go btime 99999999999999999999 wtime 50 movestogo 0 depth\n");
  seen.clear();
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  ExpectResponsive(engine);
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

// After the test side closes the engine's output, the engine's writes have no reader. It must
// still run the commands through quit and exit 0.
TEST(EnginePipe, ClosedOutputDoesNotKillTheEngine) {
  EngineProcess engine;
  engine.CloseOutput();
  engine.Send("uci\nisready\ngo depth 1\nquit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

class EngineWithConfig : public ::testing::Test {
 protected:
  // An empty path means the temporary directory could not be made.
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
  testsupport::TempDirectory dir{"vorna_e2e_"};
  std::string ConfigFile() const { return dir.File("vorna.cfg"); }
};

TEST_F(EngineWithConfig, FileKeysSetTheOptionsSilentlyAtStartUp) {
  // The file has a comment line, CR LF line ends, spaces around "=" and an unknown key.
  std::ofstream(ConfigFile(), std::ios::binary) << "; engine settings\r\nUCI_Chess960 = true\r\nOwnBook=false\r\nNoSuchKey=1\r\n";
  EngineProcess engine(dir.path());
  engine.Send("uci\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("uciok", &seen));
  std::string transcript;
  for (const std::string& line : seen) transcript += line + "\n";
  // Keys read from the file print no "cfg:" echo. The transcript equals the plain one.
  EXPECT_EQ(transcript, UCI_TRANSCRIPT);   // defaults listed, no echo
  // With UCI_Chess960 on, castling is written as the king taking its rook.
  engine.Send("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\ngo depth 1 searchmoves e1g1\n");
  seen.clear();
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  // With UCI_Chess960 set from the file, the only allowed move is written with the rook's square.
  EXPECT_EQ(BestMoveOf(seen.back()), "e1h1");
}

#ifndef _WIN32
TEST_F(EngineWithConfig, FifoInPlaceOfTheFileIsSkipped) {
  ASSERT_EQ(::mkfifo(ConfigFile().c_str(), 0600), 0);
  EngineProcess engine(dir.path());
  // The engine must start and answer without blocking on the FIFO.
  ExpectResponsive(engine);
}
#endif

TEST(EnginePipe, BenchOnItsFirstPositions) {
  EngineProcess engine;
  engine.Send("bench 2\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  // "bench 2" searches two positions, so two bestmove lines are awaited into the same list.
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &seen));
  // Only a bench that has ended reads this "go" as a command of its own.
  engine.Send("position startpos moves e2e4\ngo depth 1 searchmoves e7e5\n");
  std::vector<std::string> after;
  ASSERT_TRUE(engine.ReadUntil("bestmove ", &after));
  EXPECT_EQ(BestMoveOf(after.back()), "e7e5");
  int bestmoves = 0;
  for (const std::string& line : seen) {
    if (line.rfind("bestmove ", 0) == 0) ++bestmoves;
    // During the bench every line is an info line, a bestmove, or "ok".
    EXPECT_TRUE(line.rfind("info ", 0) == 0 || line.rfind("bestmove ", 0) == 0 || line == "ok") << line;
  }
  EXPECT_EQ(bestmoves, 2);
}

}  // namespace
