// Damaged books: every field of a page out of bounds, truncated files, and
// randomized pages and books. Nothing may read or write outside a buffer.
#include <filesystem>
#include <fstream>
#include <random>

#include "book/book_test_util.h"
#include "common/effort.h"

namespace ctgtest {
namespace {

constexpr int kFuzzRounds = ByEffort(150000, 20000);
constexpr int kBookRounds = ByEffort(150, 40);

std::vector<u8> StartEncoding() { return TextPosition::FromFen(START).Encode(); }

std::vector<u8> Page(const std::vector<std::vector<u8>>& entries, int count = -1) {
  std::vector<u8> page = {0, 0, 0, 0};
  const int n = count < 0 ? static_cast<int>(entries.size()) : count;
  page[0] = static_cast<u8>(n >> 8);
  page[1] = static_cast<u8>(n);
  for (const auto& e : entries) page.insert(page.end(), e.begin(), e.end());
  return page;
}

bool Parse(const std::vector<u8>& page, BookEntry& entry, std::size_t size = SIZE_MAX) {
  // The parser gets exactly the bytes it may read, on the heap so that the
  // address sanitizer sees any step past them.
  const std::size_t n = std::min(size, page.size());
  std::unique_ptr<u8[]> copy(new u8[n == 0 ? 1 : n]);
  std::copy(page.begin(), page.begin() + static_cast<long>(n), copy.get());
  return ParseBookPage(copy.get(), n, ToEncoded(StartEncoding()), entry);
}

TEST(BookMalformed, PageFieldsOutOfBoundsMeanNotInBook) {
  const std::vector<u8> start = StartEncoding();
  const std::vector<u8> other = TextPosition::FromFen(START).After("e2e4").Encode();
  const std::vector<u8> good = EntryBytes(start, {0x04, 0, 0xEC, 1}, {1, 2, 3, 128});
  const std::vector<u8> before = EntryBytes(other, {}, {});
  BookEntry entry;

  ASSERT_TRUE(Parse(Page({before, good}), entry));
  EXPECT_EQ(entry.moveCount, 2);
  EXPECT_EQ(entry.losses, 2u);
  EXPECT_EQ(entry.recommendation, 128u);

  struct Case {
    const char* name;
    std::vector<u8> page;
    std::size_t size;
  };
  std::vector<u8> zeroLength = before;
  zeroLength[0] &= ~31;   // an entry whose position counts no bytes
  std::vector<u8> zeroBlock = before;
  zeroBlock[other.size()] = 0;   // a move block of length 0
  std::vector<u8> longBlock = before;
  longBlock[other.size()] = 103;   // 51 moves
  longBlock.insert(longBlock.begin() + static_cast<long>(other.size()) + 1, 102, 0);
  std::vector<u8> pastEnd = before;
  pastEnd[other.size()] = 255;

  const Case cases[] = {
      {"count beyond the entries", Page({before}, 2), 4 + before.size()},
      {"huge count", Page({before}, 0xFFFF), SIZE_MAX},
      {"zero count", Page({good}, 0), SIZE_MAX},
      {"entry cut by the end of the bytes read", Page({before, good}), 4 + before.size() + good.size() - 1},
      {"only the header", Page({good}), 4},
      {"short header", Page({good}), 1},
      {"nothing", Page({good}), 0},
      {"position of length 0 before the match", Page({zeroLength, good}), SIZE_MAX},
      {"move block of length 0 before the match", Page({zeroBlock, good}), SIZE_MAX},
      {"move block of 51 moves before the match", Page({longBlock, good}), SIZE_MAX},
      {"move block past the page", Page({pastEnd, good}), SIZE_MAX},
  };
  for (const Case& c : cases) EXPECT_FALSE(Parse(c.page, entry, c.size)) << c.name;

  // The matching entry itself with 51 moves, and with exactly 50.
  std::vector<u8> pairs(102, 0);
  EXPECT_FALSE(Parse(Page({EntryBytes(start, pairs, {})}), entry));
  pairs.resize(100);
  pairs.push_back(7);   // an odd byte left over is no move
  ASSERT_TRUE(Parse(Page({EntryBytes(start, pairs, {4, 5, 6, 0})}), entry));
  EXPECT_EQ(entry.moveCount, 50);
  EXPECT_EQ(entry.draws, 6u);
  // No moves at all: the statistics still count.
  ASSERT_TRUE(Parse(Page({EntryBytes(start, {}, {4, 5, 6, 0})}), entry));
  EXPECT_EQ(entry.moveCount, 0);
  EXPECT_EQ(entry.wins, 4u);
}

TEST(BookMalformed, TruncatedPageFileKeepsWhatWasRead) {
  PrepareBoard();
  TempDir dir;
  BookWriter writer;
  writer.Add(START, {{"e2e4"}}, EntryStats{1, 2, 3, 0});
  const std::string path = writer.Write(dir.path(), "book", 1);
  const std::uintmax_t full = std::filesystem::file_size(path);
  const std::size_t entrySize = StartEncoding().size() + 3 + 33;

  SetPosition(START);
  BookEntry entry;
  std::filesystem::resize_file(path, BOOK_PAGE_SIZE + 4 + entrySize);   // the entry just fits
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_TRUE(theBook.ProbePosition(entry));
  std::filesystem::resize_file(path, BOOK_PAGE_SIZE + 4 + entrySize - 1);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_FALSE(theBook.ProbePosition(entry));
  std::filesystem::resize_file(path, BOOK_PAGE_SIZE);
  ASSERT_TRUE(theBook.Open(path.c_str()));
  EXPECT_FALSE(theBook.ProbePosition(entry));
  EXPECT_EQ(theBook.GetBookMove(), 0u);
  EXPECT_GT(full, static_cast<std::uintmax_t>(BOOK_PAGE_SIZE));
  theBook.CloseFiles();
}

// Random bytes, and valid pages with random damage, never make the parser
// step outside the bytes it was given.
TEST(BookMalformed, FuzzedPages) {
  std::mt19937 random(20240611);
  const std::vector<u8> start = StartEncoding();
  const std::vector<u8> valid =
      Page({EntryBytes(TextPosition::FromFen(START).After("d2d4").Encode(), {1, 2, 3, 4}, {}),
            EntryBytes(start, {0x04, 0, 0xEC, 1, 0x6B, 3}, {1, 2, 3, 0})});
  int found = 0;
  for (int round = 0; round < kFuzzRounds; ++round) {
    std::vector<u8> page;
    if (round % 3 == 0) {
      page.resize(random() % (BOOK_PAGE_SIZE + 1));
      for (u8& b : page) b = static_cast<u8>(random());
      if (page.size() > 4 + start.size() && round % 2 == 0)   // plant the position
        std::copy(start.begin(), start.end(), page.begin() + 4);
    } else {
      page = valid;
      const int damage = 1 + static_cast<int>(random() % 6);
      for (int d = 0; d < damage; ++d) page[random() % page.size()] = static_cast<u8>(random());
      if (random() % 4 == 0) page.resize(random() % page.size());
    }
    BookEntry entry;
    if (Parse(page, entry)) {
      ++found;
      EXPECT_GE(entry.moveCount, 0);
      EXPECT_LE(entry.moveCount, BOOK_MAX_MOVES);
      EXPECT_LE(entry.wins | entry.losses | entry.draws, 0xFFFFFFu);
      EXPECT_LE(entry.recommendation, 255u);
    }
  }
  EXPECT_GT(found, 0);   // the damage sometimes leaves the entry readable
}

// Whole books of random index slots, bounds and pages, asked for a move in
// a few positions: no crash, no hang, and any answer is a legal move.
TEST(BookMalformed, FuzzedBooks) {
  PrepareBoard();
  std::mt19937 random(77);
  TempDir dir;
  const std::string path = dir.File("fuzz.ctg");
  const char* fens[] = {START, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"};
  BookWriter writer;
  const TextPosition root = TextPosition::FromFen(START);
  writer.Add(root, {{"e2e4"}, {"d2d4", 8}, {"g1f3", 3}}, {});
  writer.Add(root.After("e2e4"), {{"c7c5"}, {"e7e5"}}, {5, 6, 7, 128});
  writer.Add(root.After("d2d4"), {}, {1, 1, 1, 0});
  const std::string seedPath = writer.Write(dir.path(), "seed", 1);
  std::vector<u8> seedPage;
  {
    std::ifstream in(seedPath, std::ios::binary);
    std::vector<u8> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    seedPage.assign(all.begin() + BOOK_PAGE_SIZE, all.begin() + std::min<std::size_t>(all.size(), 2 * BOOK_PAGE_SIZE));
  }
  for (int round = 0; round < kBookRounds; ++round) {
    std::vector<std::vector<u8>> pages(1 + random() % 3, seedPage);
    for (auto& page : pages)
      for (int d = 0; d < 4; ++d) page[random() % page.size()] = static_cast<u8>(random());
    std::vector<i32> slots(random() % 40);
    for (i32& slot : slots) slot = random() % 3 == 0 ? -1 : static_cast<i32>(random() % 5) - (random() % 7 == 0 ? 1 << 30 : 0);
    const u32 lower = random() % 2 ? random() % 8 : static_cast<u32>(random());
    const u32 upper = random() % 2 ? random() % 64 : static_cast<u32>(random());
    WriteBookFiles(path, pages, slots, lower, upper);
    ASSERT_TRUE(theBook.Open(path.c_str()));
    for (const char* fen : fens) {
      SetPosition(fen);
      const MoveCode move = theBook.GetBookMove();
      if (move != 0) {
        EXPECT_TRUE(IsLegalByMake(rootPosition, move));
      }
    }
  }
  theBook.CloseFiles();
}

}  // namespace
}  // namespace ctgtest
