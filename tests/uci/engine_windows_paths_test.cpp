// Windows paths as a Windows GUI hands them to the engine, end to end
// through pipes: NalimovPath and BookFile with drive letters, backslashes
// and spaces, a missing drive in the list, upper-case file names, and the
// default ./tb and ./book beside the engine's working directory.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book_test_util.h"
#include "engine_process.h"
#include "support/temp_directory.h"
#include "tablebases/support/three_man_tables.h"

namespace {

// White mates in more moves than "go depth 12" sees without the tables.
constexpr const char* KQK_FEN = "8/8/8/4k3/8/8/8/KQ6 w - - 0 1";

class WindowsPaths : public ::testing::Test {
 protected:
  // Tables and books are written once: solving the tables takes a while.
  static void SetUpTestSuite() {
    root = new testsupport::TempDirectory("vorna_win_");
    tables = root->File("end games");
    upperCaseTables = root->File("UPPER");
    books = root->File("my books");
    for (const std::string& dir : {tables, upperCaseTables, books, root->File("tb"), root->File("book")})
      std::filesystem::create_directory(dir);
    for (const auto& [name, bytes] : tbtest::Solved().files) {
      WriteFileBytes(testsupport::JoinPath(tables, name + ".emd"), tbtest::WriteCompressed(bytes).bytes);
      WriteFileBytes(root->File("tb\\" + name + ".emd"), tbtest::WriteCompressed(bytes).bytes);
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      WriteFileBytes(testsupport::JoinPath(upperCaseTables, upper), bytes);
    }
    // A book move no search would choose, so an answer from the book shows.
    ctgtest::BookWriter writer;
    const ctgtest::TextPosition start = ctgtest::TextPosition::FromFen(ctgtest::START);
    writer.Add(start, {{"g1h3"}}, {});
    writer.Add(start.After("g1h3"), {}, {10, 30, 20, 0});
    book = writer.Write(books, "vorna");
    writer.Write(root->File("book"), "vornabk");
  }
  static void TearDownTestSuite() { delete root; }

  // Sends the lines with CR LF ends, as Windows GUIs do, and returns the
  // lines up to "bestmove".
  static std::vector<std::string> Exchange(EngineProcess& engine, const std::vector<std::string>& lines) {
    std::vector<std::string> seen;
    if (!engine.Started()) return seen;
    for (const std::string& line : lines) engine.Send(line + "\r\n");
    EXPECT_TRUE(engine.ReadUntil("bestmove ", &seen));
    engine.Send("quit\r\n");
    EXPECT_EQ(engine.WaitForExit(), 0);
    return seen;
  }

  // The mate distance of the last "info depth" line; 0 without a mate score.
  static int MateIn(const std::vector<std::string>& lines) {
    int mate = 0;
    for (const std::string& line : lines) {
      if (line.rfind("info depth", 0) != 0) continue;
      const std::size_t at = line.find(" score mate ");
      mate = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 12);
    }
    return mate;
  }
  // White's mate in the tables (kings a1 and e5, the queen on b1).
  static int KqkMateIn() { return tbtest::Solved().Table(tbtest::Extra::Queen).Value(0, 36, 1, WHITE); }

  static std::vector<std::string> MateSearch(const std::string& nalimovPath, const std::string& directory = "") {
    EngineProcess engine(directory);
    std::vector<std::string> lines = {"uci", "setoption name OwnBook value false"};
    if (!nalimovPath.empty()) lines.push_back("setoption name NalimovPath value " + nalimovPath);
    lines.push_back(std::string("position fen ") + KQK_FEN);
    lines.push_back("go depth 12");
    return Exchange(engine, lines);
  }

  static testsupport::TempDirectory* root;
  static std::string tables, upperCaseTables, books, book;
};

testsupport::TempDirectory* WindowsPaths::root = nullptr;
std::string WindowsPaths::tables, WindowsPaths::upperCaseTables, WindowsPaths::books, WindowsPaths::book;

TEST_F(WindowsPaths, NalimovPathFormsFindTheTables) {
  ASSERT_EQ(tables.substr(1, 2), ":\\") << tables;
  std::string forward = tables, lowerDrive = tables;
  for (char& c : forward)
    if (c == '\\') c = '/';
  lowerDrive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerDrive[0])));
  const std::string forms[] = {
      tables,                         // drive letter, backslashes, a space
      tables + "\\",                  // a trailing separator
      "Q:\\absent tables;" + tables,  // a drive that is not there comes first
      forward,                        // forward slashes
      lowerDrive,                     // a lower-case drive letter
      upperCaseTables,                // file names in upper case, not compressed
  };
  for (const std::string& path : forms) {
    const std::vector<std::string> lines = MateSearch(path);
    EXPECT_EQ(MateIn(lines), KqkMateIn()) << path;
  }
}

TEST_F(WindowsPaths, WithoutTablesTheSearchFindsNoMate) {
  EXPECT_EQ(MateIn(MateSearch("Q:\\absent tables")), 0);
}

TEST_F(WindowsPaths, BookFileWithBackslashesAndASpaceAnswersFromTheBook) {
  ASSERT_EQ(book.substr(1, 2), ":\\") << book;
  EngineProcess engine;
  const std::vector<std::string> lines =
      Exchange(engine, {"uci", "setoption name OwnBook value true", "setoption name BookFile value " + book,
                        "position startpos", "go wtime 60000 btime 60000"});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "bestmove g1h3 ");
}

// The defaults ./tb and ./book/vornabk.ctg are found beside the working
// directory that the GUI starts the engine in.
TEST_F(WindowsPaths, DefaultPathsAreFoundInTheWorkingDirectory) {
  EXPECT_EQ(MateIn(MateSearch("", root->path())), KqkMateIn());
  EngineProcess engine(root->path());
  const std::vector<std::string> lines = Exchange(engine, {"position startpos", "go wtime 60000 btime 60000"});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "bestmove g1h3 ");
}

}  // namespace
#endif
