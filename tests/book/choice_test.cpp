// Weights of book moves and the choice of the answer.
#include <cstring>

#include "book/book_test_util.h"

namespace ctgtest {
namespace {

// Each test writes its books into its own temporary directory and opens them as theBook;
// SetPosition sets the position to probe on its own.
class BookChoice : public ::testing::Test {
 protected:
  void SetUp() override { PrepareBoard(); }
  // Closing here keeps any book from staying open into the next test, even after a failed
  // assertion.
  void TearDown() override { theBook.CloseFiles(); }

  void OpenWritten(const BookWriter& writer, int bits = 4) {
    // The counter gives each book a new name (book0, book1, ...), so writing another book within a
    // test never overwrites the open one.
    const std::string path = writer.Write(dir.path(), "book" + std::to_string(books++), bits);
    ASSERT_TRUE(theBook.Open(path.c_str()));
  }
  // The root's entry with the given moves, and successors with their counts.
  void WriteRoot(const std::string& fen, const std::vector<BookMoveSpec>& moves,
                 const std::vector<std::pair<std::string, EntryStats>>& successors) {
    BookWriter writer;
    const TextPosition root = TextPosition::FromFen(fen);
    writer.Add(root, moves);
    // Successor entries get no moves of their own: a root move's weight comes from the statistics
    // of the position it leads to.
    for (const auto& [move, stats] : successors) writer.Add(root.After(move), {}, stats);
    OpenWritten(writer);
    SetPosition(fen);
  }

  TempDir dir;
  int books = 0;
};

constexpr EntryStats kGood{10, 30, 20, 0};   // (2 x 30 + 20) x 10000 / 60 = 13333

TEST_F(BookChoice, WeightFollowsSuccessorCountsAnnotationAndRecommendation) {
  struct Case {
    u8 annotation;
    EntryStats successor;
    u64 weight;
    bool recommended;
  } cases[] = {
      {0, kGood, 13333, false},
      {0, {10, 30, 20, 127}, 13333, false},
      {0, {10, 30, 20, 128}, 13333, true},
      {0, {10, 30, 20, 255}, 13333, true},
      {0, {10, 30, 20, 64}, 0, false},
      {0, {0, 0, 0, 128}, 0, true},
      {0, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}, 10000, false},   // products beyond 32 bits
      {1, {10, 30, 20, 128}, 13333 * 8, true},
      {2, {10, 30, 20, 128}, 0, false},
      {3, kGood, 13333 * 32, false},
      {4, {10, 30, 20, 128}, 0, false},
      {5, {10, 30, 20, 128}, 6666, false},
      {6, {10, 30, 20, 128}, 1666, false},
      {7, {10, 30, 20, 128}, 13333, true},
      {8, {10, 30, 20, 64}, 2147483647, false},
      {8, {10, 30, 20, 128}, 2147483647, true},
      {9, {10, 30, 20, 128}, 13333, true},
      {255, kGood, 13333, false},
  };
  // Going by the cases, recommendation 128 or more marks a move recommended, and 64 gives weight 0
  // except with annotation 8. Annotations 1 and 3 multiply the base weight by 8 and 32, 5 and 6
  // divide it by 2 and 8, 2 and 4 give 0, and 8 gives 2147483647.
  for (const Case& c : cases) {
    WriteRoot(START, {{"e2e4", c.annotation}}, {{"e2e4", c.successor}});
    // Starts opposite to the expected value, so the check below fails if MoveWeight does not write
    // the flag.
    bool recommended = !c.recommended;
    EXPECT_EQ(theBook.MoveWeight(ParseMove("e2e4"), c.annotation, recommended), c.weight)
        << "annotation " << int{c.annotation} << " recommendation " << int{c.successor.recommendation};
    EXPECT_EQ(recommended, c.recommended) << "annotation " << int{c.annotation};
  }
  // No successor entry, and no move: weight 0.
  bool recommended = true;
  // d2d4 is legal but has no successor entry, so it weighs 0 and the flag is cleared.
  EXPECT_EQ(theBook.MoveWeight(ParseMove("d2d4"), 8, recommended), 0u);
  EXPECT_FALSE(recommended);
  EXPECT_EQ(theBook.MoveWeight(0, 8, recommended), 0u);
}

// The answer is the entry's first move whenever any weight remains, even if that move weighs 0 or
// has no successor. Once some move is recommended only recommended weights count, so a recommended
// e2e4 of weight 0 gives no answer although d2d4 weighs.
TEST_F(BookChoice, AnswersWithTheFirstMoveWhenAnyWeightRemains) {
  struct Case {
    const char* name;
    std::vector<BookMoveSpec> moves;
    std::vector<std::pair<std::string, EntryStats>> successors;
    const char* answer;
  } cases[] = {
      {"first move has weight", {{"e2e4"}, {"d2d4"}}, {{"e2e4", kGood}, {"d2d4", kGood}}, "e2e4"},
      {"first annotated 2, a later one weighs", {{"e2e4", 2}, {"d2d4"}}, {{"e2e4", kGood}, {"d2d4", kGood}}, "e2e4"},
      {"first not in book, a later one weighs", {{"g1f3"}, {"d2d4"}}, {{"d2d4", kGood}}, "g1f3"},
      {"recommended moves all weigh 0",
       {{"e2e4"}, {"d2d4"}},
       {{"e2e4", {0, 0, 0, 128}}, {"d2d4", kGood}},
       "0000"},
      {"a recommended move weighs", {{"e2e4"}, {"d2d4"}}, {{"e2e4", kGood}, {"d2d4", {1, 1, 1, 200}}}, "e2e4"},
      {"no successor in book", {{"e2e4"}, {"d2d4"}}, {}, "0000"},
      {"never-play successors only", {{"e2e4"}}, {{"e2e4", {10, 30, 20, 64}}}, "0000"},
      {"no moves at all", {}, {}, "0000"},
  };
  for (const Case& c : cases) {
    WriteRoot(START, c.moves, c.successors);
    EXPECT_EQ(MoveText(theBook.GetBookMove()), c.answer) << c.name;
  }
}

TEST_F(BookChoice, FirstCodeThatNamesNoMoveGivesNoAnswer) {
  BookWriter writer;
  const TextPosition root = TextPosition::FromFen(START);
  // Raw pairs of code and annotation bypass MoveCodeOf, so the first code can be 0x02, which names
  // no move.
  std::vector<u8> pairs = {0x02, 0, static_cast<u8>(root.MoveCodeOf("d2d4")), 0};
  writer.AddRaw(root.Encode(), pairs, {});
  writer.Add(root.After("d2d4"), {}, kGood);
  OpenWritten(writer);
  SetPosition(START);
  EXPECT_EQ(theBook.GetBookMove(), 0u);
}

TEST_F(BookChoice, AnIllegalFirstMoveIsNotPlayed) {
  // The e2 bishop is pinned: e2d3 is generated but illegal.
  const char* fen = "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1";
  WriteRoot(fen, {{"e2d3"}, {"e1d1"}}, {{"e2d3", kGood}, {"e1d1", kGood}});
  // With the pinned move first, no move is returned, though e1d1 weighs.
  EXPECT_EQ(theBook.GetBookMove(), 0u);
  // Listed second, the illegal move no longer blocks the legal first one.
  WriteRoot(fen, {{"e1d1"}, {"e2d3"}}, {{"e2d3", kGood}, {"e1d1", kGood}});
  EXPECT_EQ(MoveText(theBook.GetBookMove()), "e1d1");
}

TEST_F(BookChoice, AnswersForBothSidesCastlingAndEnPassant) {
  struct Case {
    const char* fen;
    const char* move;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "c7c5"},
      {"r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1", "e1g1"},
      {"r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq - 0 1", "e8c8"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6"},
      {"3k4/8/8/8/1pP5/8/8/4K3 b - c3 0 50", "b4c3"},
      {"8/5k2/8/8/2P5/1K6/8/8 w - - 0 40", "b3a4"},
  };
  for (const Case& c : cases) {
    WriteRoot(c.fen, {{c.move}}, {{c.move, kGood}});
    // Snapshot taken before probing; the fields compared below must all come back unchanged after
    // GetBookMove.
    const cPosition before = rootPosition;
    EXPECT_EQ(MoveText(theBook.GetBookMove()), c.move) << c.fen;
    // Every move made for a weight is taken back.
    EXPECT_EQ(std::memcmp(before.squares, rootPosition.squares, sizeof before.squares), 0) << c.fen;
    EXPECT_EQ(before.key, rootPosition.key);
    EXPECT_EQ(before.epSquare, rootPosition.epSquare);
    EXPECT_EQ(before.castlingLost, rootPosition.castlingLost);
    EXPECT_EQ(before.gamePly, rootPosition.gamePly);
    EXPECT_EQ(before.sideToMove, rootPosition.sideToMove);
  }
}

TEST_F(BookChoice, NoOpenBookGivesNoMove) {
  // With no files open, neither the answer nor a direct probe finds anything.
  theBook.CloseFiles();
  SetPosition(START);
  EXPECT_EQ(theBook.GetBookMove(), 0u);
  BookEntry entry;
  EXPECT_FALSE(theBook.ProbePosition(entry));
}

}  // namespace
}  // namespace ctgtest
