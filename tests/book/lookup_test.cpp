// Opening the three files, the index probe and reading entries from pages.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "book/book_test_util.h"

namespace ctgtest {
namespace {

void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class BookLookup : public ::testing::Test {
 protected:
  void SetUp() override { PrepareBoard(); }
  void TearDown() override { theBook.CloseFiles(); }
  TempDir dir;
};

TEST_F(BookLookup, CompanionFilesReplaceTheLastCharacterKeepingItsCase) {
  BookWriter writer;
  writer.Add(START, {{"e2e4"}});
  const std::string lower = writer.Write(dir.path(), "book");
  EXPECT_TRUE(theBook.Open(lower.c_str()));
  EXPECT_TRUE(theBook.IsOpen());
  EXPECT_EQ(theBook.LowerBound(), 15u);
  EXPECT_EQ(theBook.UpperBound(), 30u);

  // BOOK.CTG opens BOOK.CTO and BOOK.CTB.
  for (const char* ext : {"ctg", "cto", "ctb"}) {
    std::string upper(ext);
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    std::filesystem::copy_file(dir.File(std::string("book.") + ext), dir.File("BOOK." + upper));
  }
  EXPECT_TRUE(theBook.Open(dir.File("BOOK.CTG").c_str()));
  // A path ending in another letter still has that letter replaced.
  std::filesystem::copy_file(dir.File("book.ctg"), dir.File("book.ctx"));
  EXPECT_TRUE(theBook.Open(dir.File("book.ctx").c_str()));
}

TEST_F(BookLookup, MissingShortOrUnnamedFilesOpenNothing) {
  BookWriter writer;
  writer.Add(START, {{"e2e4"}});
  const std::string path = writer.Write(dir.path(), "book");
  ASSERT_TRUE(theBook.Open(path.c_str()));

  EXPECT_FALSE(theBook.Open(""));
  EXPECT_FALSE(theBook.IsOpen());   // the earlier book is closed all the same
  EXPECT_FALSE(theBook.Open(nullptr));
  const std::string overlong = dir.path() + "/" + std::string(1100, 'x') + ".ctg";
  EXPECT_FALSE(theBook.Open(overlong.c_str()));

  for (const char* missing : {"book.cto", "book.ctb", "book.ctg"}) {
    TempDir other;
    for (const char* ext : {"ctg", "cto", "ctb"}) {
      const std::string name = std::string("book.") + ext;
      if (name != missing) std::filesystem::copy_file(dir.File(name), other.File(name));
    }
    ASSERT_TRUE(theBook.Open(path.c_str()));
    EXPECT_FALSE(theBook.Open(other.File("book.ctg").c_str())) << missing;
    EXPECT_FALSE(theBook.IsOpen()) << missing;
    EXPECT_EQ(theBook.GetBookMove(), 0u);
  }

  // Bounds shorter than 12 bytes: no book.
  WriteBytes(dir.File("book.ctb"), {0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0});
  EXPECT_FALSE(theBook.Open(path.c_str()));
  EXPECT_FALSE(theBook.IsOpen());
  theBook.CloseFiles();   // closing twice is harmless
  theBook.CloseFiles();
}

// A FIFO or a directory in place of any of the three files is no book; a
// blocking open of the FIFO would hang here.
TEST_F(BookLookup, OnlyRegularFilesAreOpened) {
  BookWriter writer;
  writer.Add(START, {{"e2e4"}});
  const std::string path = writer.Write(dir.path(), "book");
  for (const char* ext : {"ctg", "cto", "ctb"}) {
    for (bool fifo : {true, false}) {
      TempDir other;
      for (const char* copied : {"ctg", "cto", "ctb"}) {
        const std::string name = std::string("book.") + copied;
        if (std::string(copied) != ext) {
          std::filesystem::copy_file(dir.File(name), other.File(name));
        } else if (fifo) {
          ASSERT_EQ(::mkfifo(other.File(name).c_str(), 0600), 0);
        } else {
          ASSERT_TRUE(std::filesystem::create_directory(other.File(name)));
        }
      }
      ASSERT_TRUE(theBook.Open(path.c_str()));
      EXPECT_FALSE(theBook.Open(other.File("book.ctg").c_str())) << ext << (fifo ? " fifo" : " directory");
      EXPECT_FALSE(theBook.IsOpen()) << ext;
    }
  }
}

// Round trip: every written position is found with its moves and counts.
TEST_F(BookLookup, WrittenPositionsAreFound) {
  struct Line {
    std::vector<std::string> moves;   // from the start position
  } lines[] = {
      {{}},
      {{"e2e4"}},
      {{"e2e4", "d7d5", "e4e5", "f7f5"}},                                       // en passant for White
      {{"g1f3", "g8f6", "e2e4", "e7e5", "f1c4", "f8c5", "e1g1"}},               // Black after castling
      {{"d2d4", "e7e5", "d4d5", "c7c5"}},                                       // d5xc6 possible
      {{"c2c4", "e7e5", "c4c5", "d7d5", "c5d6", "d8d6", "b1c3", "e8d8"}},       // Black's king on d8
  };
  BookWriter writer;
  std::vector<TextPosition> positions;
  u32 n = 0;
  for (const Line& line : lines) {
    TextPosition p = TextPosition::FromFen(START);
    for (const std::string& m : line.moves) p = p.After(m);
    ++n;
    writer.Add(p, {}, EntryStats{n, 2 * n, 3 * n, static_cast<u8>(n)});
    positions.push_back(p);
  }
  writer.Add("8/5k2/8/8/2P5/1K6/8/8 w - - 0 40", {{"b3c3", 1}, {"c4c5", 3}}, EntryStats{7, 8, 9, 128});
  for (int bits : {1, 4, 9}) {
    const std::string path = writer.Write(dir.path(), "round" + std::to_string(bits), bits);
    ASSERT_TRUE(theBook.Open(path.c_str()));
    u32 k = 0;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
      ++k;
      SetPosition(START);
      PlayMoves(lines[i].moves);
      BookEntry entry;
      ASSERT_TRUE(theBook.ProbePosition(entry)) << "line " << i << " bits " << bits;
      EXPECT_EQ(entry.moveCount, 0);
      EXPECT_EQ(entry.wins, k);
      EXPECT_EQ(entry.losses, 2 * k);
      EXPECT_EQ(entry.draws, 3 * k);
      EXPECT_EQ(entry.recommendation, k);
    }
    SetPosition("8/5k2/8/8/2P5/1K6/8/8 w - - 0 40");
    BookEntry entry;
    ASSERT_TRUE(theBook.ProbePosition(entry));
    ASSERT_EQ(entry.moveCount, 2);
    EXPECT_EQ(entry.moveBytes[1], 1);
    EXPECT_EQ(entry.moveBytes[3], 3);
    EXPECT_EQ(MoveText(theBook.DecodeMove(entry.moveBytes[0])), "b3c3");
    EXPECT_EQ(MoveText(theBook.DecodeMove(entry.moveBytes[2])), "c4c5");

    SetPosition("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");   // not written
    EXPECT_FALSE(theBook.ProbePosition(entry));
  }
}

// Index files built by hand: which slots FindPage reads, and when it stops.
TEST_F(BookLookup, FindPageProbesSlotsFromTheLowerBoundUpToTheUpperBound) {
  const std::string path = dir.File("index.ctg");
  auto slotsWith = [](std::size_t size, std::initializer_list<std::pair<std::size_t, i32>> set) {
    std::vector<i32> slots(size, -1);
    for (auto [slot, value] : set) slots[slot] = value;
    return slots;
  };
  const u32 hash = 0xEB7ED3D7;   // low bits 10111: slots 2, 6, 14, 22, 54, ...
  i32 page = -1;

  WriteBookFiles(path, {}, slotsWith(64, {{14, 5}}), 0, 100);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_TRUE(theBook.FindPage(hash, page));
  EXPECT_EQ(page, 5);

  // An earlier non-negative slot wins; slots below the lower bound are not read.
  WriteBookFiles(path, {}, slotsWith(64, {{6, 3}, {14, 5}}), 0, 100);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_TRUE(theBook.FindPage(hash, page));
  EXPECT_EQ(page, 3);
  WriteBookFiles(path, {}, slotsWith(64, {{6, 3}, {14, 5}}), 7, 100);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_TRUE(theBook.FindPage(hash, page));
  EXPECT_EQ(page, 5);

  // The probe after the upper bound is passed is the last one.
  WriteBookFiles(path, {}, slotsWith(64, {{22, 9}}), 0, 6);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_FALSE(theBook.FindPage(hash, page));
  WriteBookFiles(path, {}, slotsWith(64, {{22, 9}}), 0, 14);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_TRUE(theBook.FindPage(hash, page));
  EXPECT_EQ(page, 9);

  // A lower bound above every slot probed before the upper bound: nothing is read.
  std::vector<i32> full(64, 0);
  WriteBookFiles(path, {}, full, 40, 20);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_FALSE(theBook.FindPage(hash, page));

  // Negative slots are empty, whatever their value.
  WriteBookFiles(path, {}, slotsWith(64, {{2, INT32_MIN}, {6, -2}, {14, 4}}), 0, 100);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_TRUE(theBook.FindPage(hash, page));
  EXPECT_EQ(page, 4);
}

TEST_F(BookLookup, FindPageEndsOnHugeBoundsAndFailedReads) {
  const std::string path = dir.File("huge.ctg");
  i32 page = -1;
  // Empty slots all the way: the probe runs off the end of the index.
  WriteBookFiles(path, {}, std::vector<i32>(1000, -1), 0, 0xFFFFFFFF);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_FALSE(theBook.FindPage(0xFFFFFFFF, page));
  EXPECT_FALSE(theBook.FindPage(0, page));
  // Bounds that no 32-bit mask can pass.
  WriteBookFiles(path, {}, std::vector<i32>(4, -1), 0xFFFFFFFF, 0xFFFFFFFF);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_FALSE(theBook.FindPage(0x12345678, page));
  EXPECT_FALSE(theBook.FindPage(0xFFFFFFFF, page));
}

TEST_F(BookLookup, PagesOutsideThePageFileAreNotInBook) {
  BookWriter writer;
  writer.Add(START, {{"e2e4"}});
  const std::string path = writer.Write(dir.path(), "book");
  ASSERT_TRUE(theBook.Open(path.c_str()));
  SetPosition(START);
  EncodedPosition encoded;
  ASSERT_TRUE(theBook.EncodePosition(encoded));
  BookEntry entry;
  EXPECT_TRUE(theBook.ReadEntry(0, encoded, entry));
  EXPECT_FALSE(theBook.ReadEntry(1, encoded, entry));
  EXPECT_FALSE(theBook.ReadEntry(0x7FFFFFFF, encoded, entry));
  EXPECT_FALSE(theBook.ReadEntry(-1, encoded, entry));
  EXPECT_FALSE(theBook.ReadEntry(INT32_MIN, encoded, entry));
}

}  // namespace
}  // namespace ctgtest
