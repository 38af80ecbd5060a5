// One-line commands through the dispatcher, without searching.
#include <gtest/gtest.h>

#include <string>

#include "capture_output.h"
#include "engine_tables.h"
#include "uci/options.h"
#include "uci/uci.h"

namespace {

// The tables are built before the first command, and everything UciDispatch prints is returned as
// one string.
std::string Dispatch(const std::string& line) {
  EnsureEngineTables();
  return CaptureOutput([&] { UciDispatch(line); });
}

// This replaces the global root position. A test must therefore take its key before dispatching
// the commands it compares against, or read rootPosition first, as the uci test does.
u64 KeyOfFen(const char* fen) {
  EnsureEngineTables();
  SetFen(fen);
  return rootPosition.key;
}

struct LineCase {
  const char* line;
  const char* reply;
};

// The cases run in order on the engine's global options and root position, so each line sees what
// the lines before it left. A leading space or an empty line gets no answer, and a word merely
// starting with "isready" is answered. Option names must match in case, and "name" and "value"
// must be separated by exactly one space. A setoption without a value, and the over-long lines,
// print nothing.
TEST(Dispatcher, OneLineCases) {
  std::string longName(100000, 'x');
  const std::string longValue = "setoption name BookFile value " + std::string(200, 'b');
  const std::string longNameLine = "setoption name " + longName + " value 1";
  LineCase cases[] = {
      {"ucinewgame", ""},
      {"UCINEWGAME please", ""},
      {"isready", "readyok\n"},
      {"IsReady", "readyok\n"},
      {"isreadyness", "readyok\n"},
      {" isready", ""},
      {"", ""},
      {"stop", ""},
      {"ponderhit", ""},
      {"debug on", ""},
      {"register later", ""},
      {"hello world", ""},
      {"setoption name Hash value 128", "cfg: [Hash: 128]\n"},
      {"SetOption Name Hash value 64", "cfg: [Hash: 64]\n"},
      {"setoption name Hash value 99999999999999999999", "cfg: [Hash: 99999999999999999999]\n"},
      {"setoption name NalimovPath value /tb/a;/tb/b", "cfg: [NalimovPath: /tb/a;/tb/b]\n"},
      {"setoption name AGGRESSIVENESS value 150", "cfg: [AGGRESSIVENESS: 150]\n"},
      {"setoption name hash value 32", ""},
      {"setoption name Hash  value 32", ""},
      {"setoption name value 5", ""},
      {"setoption name", ""},
      {"setoption name ", ""},
      {"setoption", ""},
      {"setoption name Ponder", ""},
      {longValue.c_str(), ""},
      {longNameLine.c_str(), ""},
      {"position startpos moves e2e4 e2e4 e7e5", "Movimiento ilegal: e2e4\n"},
      {"position startpos moves e2e4zzzzzzzzzzzzzzzzzz", "Movimiento ilegal: e2e4zzzzzzz\n"},
      {"position startpos moves e2", "Movimiento ilegal: e2\n"},
      {"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3", "Movimiento ilegal: e2d3\n"},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4", "Error FEN\n"},
      {"position fen", "Error FEN\n"},
      {"position", ""},
      {"position garbage moves e2e4", ""},
  };
  // Only the first 80 characters of a failing line are quoted, so the 100000-character name does
  // not flood the report.
  for (const LineCase& c : cases) EXPECT_EQ(Dispatch(c.line), c.reply) << '"' << std::string(c.line).substr(0, 80) << '"';
  // Ponder is still "true" after the setoption line that names it without a value.
  EXPECT_STREQ(theOptions.FindOption("Ponder")->value, "true");
  // Hash holds the last accepted text, the 20-digit one; the lowercase "hash" line and the
  // double-space line changed nothing.
  EXPECT_STREQ(theOptions.FindOption("Hash")->value, "99999999999999999999");
  // The 200-character BookFile value was refused and the option keeps its default.
  EXPECT_EQ(std::string(theOptions.FindOption("BookFile")->value), "./book/vornabk.ctg");
  // These three options are set back to fixed values, so later tests in the same process do not
  // inherit what the cases left.
  theOptions.SetOptionText("Ponder", "false");
  theOptions.SetOptionText("Hash", "64");
  theOptions.SetOptionText("AGGRESSIVENESS", "130");
}

TEST(Dispatcher, UciResetsTheRootAndAnswersUciok) {
  Dispatch("position startpos moves e2e4");
  // The command word is matched in any case, and "uci" also resets the root, so the earlier e2e4
  // is gone.
  std::string reply = Dispatch("UCI");
  EXPECT_EQ(reply.rfind("id name Vorna 13.1 w32 MT\nid author Quennor\noption name ", 0), 0u);
  EXPECT_EQ(reply.substr(reply.size() - 6), "uciok\n");
  // The key is read before KeyOfFen, which overwrites the root with the position it compares
  // against.
  u64 afterUci = rootPosition.key;
  EXPECT_EQ(afterUci, KeyOfFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
}

TEST(Dispatcher, PositionPlaysItsMoves) {
  // The expected key is taken first, because KeyOfFen sets the root position itself.
  const u64 afterTwo = KeyOfFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  EXPECT_EQ(Dispatch("position startpos moves e2e4 e7e5"), "");
  EXPECT_EQ(rootPosition.key, afterTwo);
  EXPECT_EQ(rootPosition.gamePly, 2u);
  // The skipped move leaves the others to be played from where the game is.
  EXPECT_EQ(Dispatch("POSITION StartPos MOVES e2e4 e2e4 e7e5"), "Movimiento ilegal: e2e4\n");
  EXPECT_EQ(rootPosition.key, afterTwo);
  // "moves" alone plays on the current root position.
  Dispatch("position startpos");
  // The extra spaces around "moves" are also accepted: two separate commands play e2e4 and then
  // e7e5 on the current root.
  Dispatch("position moves e2e4");
  Dispatch("position   moves   e7e5");
  EXPECT_EQ(rootPosition.key, afterTwo);
  // "moves" is found behind a FEN, however many fields it has.
  Dispatch("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq moves e2e4 e7e5");
  EXPECT_EQ(rootPosition.key, afterTwo);
  // Castling read as the king's step and as the king taking its rook.
  const u64 castled = KeyOfFen("r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
  // Both the king's two-square step and the king moving onto its own rook must give the same
  // castled key.
  Dispatch("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1");
  EXPECT_EQ(rootPosition.key, castled);
  Dispatch("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1h1");
  EXPECT_EQ(rootPosition.key, castled);
}

// The FEN holds an unknown piece letter, so it is rejected. The root and its ply stay at d2d4, and
// the trailing d7d5 is not played on the old position either.
TEST(Dispatcher, BadFenKeepsThePreviousPositionAndSkipsItsMoves) {
  Dispatch("position startpos moves d2d4");
  const u64 before = rootPosition.key;
  EXPECT_EQ(Dispatch("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w - - 0 1 moves d7d5"), "Error FEN\n");
  EXPECT_EQ(rootPosition.key, before);
  EXPECT_EQ(rootPosition.gamePly, 1u);
}

// The 4001 plies are 1000 knight cycles of four plies, each returning to the start, plus a last
// g1f3. The root is therefore the start position after g1f3, with Black to move.
TEST(Dispatcher, LongGamesKeepTheKeyHistoryInBounds) {
  const u64 expected = KeyOfFen("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
  std::string line = "position startpos moves";
  for (int i = 0; i < 1000; ++i) line += " g1f3 g8f6 f3g1 f6g8";   // 4000 plies
  line += " g1f3";
  EXPECT_EQ(Dispatch(line), "");
  const cPosition& root = rootPosition;
  EXPECT_EQ(root.key, expected);
  // gamePly is kept between the two bounds, so the key history has been shortened rather than
  // grown to 4001 entries.
  EXPECT_LE(root.gamePly, HISTORY_COMPACT_PLY);
  EXPECT_GE(root.gamePly, HISTORY_KEEP_PLIES);
  // The kept keys are the game's own: the same position stood 4 and 8
  // plies ago, a different one 2 plies ago.
  EXPECT_EQ(root.keyHistory[root.gamePly - 4], root.key);
  EXPECT_EQ(root.keyHistory[root.gamePly - 8], root.key);
  EXPECT_NE(root.keyHistory[root.gamePly - 2], root.key);
}

// Each word is parsed against the current root position, so the position is set first.
TEST(SearchMoves, ReadsMovesUntilTheFirstNonMove) {
  EnsureEngineTables();
  Dispatch("position startpos");
  MoveCode list[SEARCH_MOVES_SIZE];
  ParseSearchMoves("e2e4  d2d4 wtime 60000", list);
  EXPECT_EQ(list[0], ParseMove("e2e4"));
  EXPECT_EQ(list[1], ParseMove("d2d4"));
  EXPECT_EQ(list[2], MOVE_NULL);
  // e2e5 is not a legal move, so the list ends before d2d4 even though d2d4 is legal.
  ParseSearchMoves("e2e5 d2d4", list);   // no such move: the list ends there
  EXPECT_EQ(list[0], MOVE_NULL);
  ParseSearchMoves("", list);
  EXPECT_EQ(list[0], MOVE_NULL);
  std::string many;
  for (int i = 0; i < 600; ++i) many += "g1f3 ";
  ParseSearchMoves(many.c_str(), list);   // at most 511 moves, then the ending 0
  // Of 600 words only 511 are kept, so the list needs room for 512 entries, the last being
  // MOVE_NULL.
  EXPECT_EQ(list[510], ParseMove("g1f3"));
  EXPECT_EQ(list[511], MOVE_NULL);
  // A run longer than nine characters is read in pieces of nine.
  Dispatch("position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  // The run has 13 characters. Its first nine, "b7b8qqqqq", read as the promotion b7b8q, and the
  // last four as e1d1. e1f1 follows as a word of its own.
  ParseSearchMoves("b7b8qqqqqe1d1 e1f1", list);
  EXPECT_EQ(list[0], ParseMove("b7b8q"));
  EXPECT_EQ(list[1], ParseMove("e1d1"));
  EXPECT_EQ(list[2], ParseMove("e1f1"));
  EXPECT_EQ(list[3], MOVE_NULL);
}

}  // namespace
