// The built engine with a directory of generated tables in NalimovPath: "go"
// reports tablebase hits and a mate score, and plays a winning move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tablebases/support/three_man_tables.h"
#include "uci/engine_process.h"

namespace {

using tbtest::Extra;

int SquareOf(const std::string& text, std::size_t at) { return (text[at + 1] - '1') * 8 + (text[at] - 'a'); }

struct Case {
  const char* fen;
  const char* go;
  Extra extra;
  int wk, x, bk;
  int blackPawn;   // -1: none; else the move must take it (leaving a three-man table)
};

struct Reply {
  unsigned long long tbhits = 0;
  bool mateFound = false;
  std::string bestmove;
};

Reply RunEngine(const std::string& tables, const Case& c) {
  Reply reply;
  EngineProcess engine;
  if (!engine.Started()) return reply;
  engine.Send("uci\n");
  if (!engine.ReadUntil("uciok")) return reply;
  engine.Send("setoption name NalimovPath value " + tables + "\n");
  engine.Send(std::string("position fen ") + c.fen + "\n");
  engine.Send(std::string(c.go) + "\n");
  std::vector<std::string> lines;
  if (std::string(c.go) == "go infinite") {
    // The once-a-second line carries the tablebase hits.
    if (!engine.ReadUntil("info nodes", &lines)) return reply;
    engine.Send("stop\n");
  }
  if (!engine.ReadUntil("bestmove", &lines)) return reply;
  engine.Send("quit\n");
  for (const std::string& line : lines) {
    const std::size_t hits = line.find(" tbhits ");
    if (hits != std::string::npos) reply.tbhits = std::strtoull(line.c_str() + hits + 8, nullptr, 10);
    const std::size_t mate = line.find(" score mate ");
    if (mate != std::string::npos) reply.mateFound = std::atoi(line.c_str() + mate + 12) > 0;
  }
  reply.bestmove = lines.back();
  return reply;
}

TEST(ProbeEndToEnd, GoReportsTbhitsAMateAndAWinningMove) {
  TempDir dir;
  tbtest::WriteThreeManTables(dir, true);
  const Case cases[] = {
      // Queen or rook against a pawn: taking it reaches the tables.
      {"8/8/8/4k3/8/8/3p4/3QK3 w - - 0 1", "go infinite", Extra::Queen, 4, 3, 36, 11},
      {"8/8/8/3k4/8/8/1p6/1R2K3 w - - 0 1", "go infinite", Extra::Rook, 4, 1, 35, 9},
      // In the tables from the start.
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", "go depth 12", Extra::Queen, 0, 1, 36, -1},
      {"8/8/3k4/8/8/8/8/R3K3 w - - 0 1", "go depth 12", Extra::Rook, 4, 0, 43, -1},
  };
  for (const Case& c : cases) {
    const Reply reply = RunEngine(dir.path(), c);
    ASSERT_GE(reply.bestmove.size(), 13u) << c.fen << ": " << reply.bestmove;
    if (c.blackPawn >= 0) {
      EXPECT_GT(reply.tbhits, 0u) << c.fen;
    }
    EXPECT_TRUE(reply.mateFound) << c.fen;
    // Black, to move after the reply, is lost in the solved table.
    const int from = SquareOf(reply.bestmove, 9), to = SquareOf(reply.bestmove, 11);
    ASSERT_TRUE(from == c.wk || from == c.x) << reply.bestmove;
    if (c.blackPawn >= 0) {
      ASSERT_EQ(to, c.blackPawn) << c.fen << ": " << reply.bestmove;
    }
    const int wk = from == c.wk ? to : c.wk;
    const int x = from == c.x ? to : c.x;
    EXPECT_GE(tbtest::Solved().Table(c.extra).Value(wk, c.bk, x, BLACK), 0) << c.fen << ": " << reply.bestmove;
  }
}

}  // namespace
