// The ctgprobe developer tool against a written book.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "book/book_test_util.h"

namespace ctgtest {
namespace {

// Writes the input to in.txt and runs ctgprobe with it as stdin, sending stdout and stderr
// together to out.txt. A nonzero exit status fails the test, and the output is returned as text.
std::string RunProbe(const TempDir& dir, const std::string& arguments, const std::string& input) {
  std::ofstream(dir.File("in.txt")) << input;
  const std::string command = std::string(VORNA_TOOLS_DIR) + "/ctgprobe " + arguments + " < " + dir.File("in.txt") +
                              " > " + dir.File("out.txt") + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir.File("out.txt"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CtgProbe, PrintsEncodingHashMovesWeightsAndTheAnswer) {
  // The test is skipped rather than failed when the tool is not in the tools directory.
  if (!std::filesystem::exists(std::string(VORNA_TOOLS_DIR) + "/ctgprobe")) GTEST_SKIP() << "ctgprobe not built";
  TempDir dir;
  BookWriter writer;
  const TextPosition root = TextPosition::FromFen(START);
  writer.Add(root, {{"g1f3", 0}, {"e2e4", 1}}, {});
  writer.Add(root.After("e2e4"), {}, {10, 30, 20, 128});
  // The successor of g1f3 has all wins and no losses or draws, so its weight is 0. e2e4 with
  // annotation 1 weighs 13333 × 8 = 106664 and is recommended.
  writer.Add(root.After("g1f3"), {}, {1, 0, 0, 0});
  const std::string book = writer.Write(dir.path(), "probe");

  // Three input lines: the start position (in the book), bare kings (not in the book) and text
  // that is not a FEN.
  const std::string out = RunProbe(dir, "--book " + book,
                                   std::string(START) + "\n" + "8/8/8/4k3/8/8/8/4K3 w - - 0 1\n" + "not a fen\n");
  EXPECT_NE(out.find("encoded 56 B6 0F 79 60 F3 A6 0F 58 B0 78 E0 C1 E1 A6 0F 59 60 F3 B6 0F 7F\nhash 0xEB7ED3D7\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("move g1f3   code 0x"), std::string::npos) << out;
  EXPECT_NE(out.find("annotation 0 weight 0\n"), std::string::npos) << out;   // g1f3: successor all wins
  EXPECT_NE(out.find("annotation 1 weight 106664 recommended\n"), std::string::npos) << out;
  // The weights make the book answer; the answer is the entry's first move.
  EXPECT_NE(out.find("book move g1f3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("not in book\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Error FEN"), std::string::npos) << out;

  // Without a book only encodings and hashes.
  const std::string plain = RunProbe(dir, "", std::string(START) + "\n");
  EXPECT_NE(plain.find("hash 0xEB7ED3D7"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("book move"), std::string::npos) << plain;
}

}  // namespace
}  // namespace ctgtest
