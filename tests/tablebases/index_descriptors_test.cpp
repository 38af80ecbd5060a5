// The descriptor table: order, flags, entry counts, extents, registration
// queries and the material lookup by counts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "index_test_support.h"
#include "tablebases/index_plan.h"

using namespace index_test;

namespace {

// Each test reads the global descriptor table; tests that write a field into a record restore it
// before returning, so later tests see the table unchanged.
class Descriptors : public IndexTablesReady {};

int Id(const char* name) { return FindTableByName(name); }
const TablebaseDescriptor& Record(const char* name) { return tablebaseDescriptors[Id(name)]; }

// Checks that each record's id equals its position and that names are unique (a duplicate makes
// the set insert return false). Only record 0, kk, has no index functions and no entries.
TEST_F(Descriptors, OrderAndNames) {
  std::set<std::string> names;
  for (int id = 0; id < TABLEBASE_COUNT; id++) {
    const TablebaseDescriptor& r = tablebaseDescriptors[id];
    EXPECT_EQ(r.id, id);
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
    EXPECT_EQ(r.indexFunctions[0] == nullptr, id == 0);
    EXPECT_EQ(r.indexFunctions[1] == nullptr, id == 0);
  }
  EXPECT_STREQ(tablebaseDescriptors[0].name, "kk");
  EXPECT_EQ(tablebaseDescriptors[0].entryCount[0], 0u);
  // Each pair of marks gives the first and last name of one run of records. Pinning both ends of
  // the ten runs catches a record inserted, dropped or moved anywhere in the order.
  const std::pair<int, const char*> marks[] = {{1, "kpk"},      {5, "kqk"},      {6, "kpkp"},    {20, "kqkq"},
                                               {21, "kppk"},    {35, "kqqk"},    {36, "kppkp"},  {110, "kqqkq"},
                                               {111, "kpppk"},  {145, "kqqqk"},  {146, "knnknn"}, {200, "kqrkqb"},
                                               {201, "kppkpp"}, {265, "kqqkqp"}, {266, "knnnkn"}, {345, "kqrbkq"},
                                               {346, "kpppkp"}, {380, "kqqqkp"}, {381, "kpppkn"}, {440, "kqqpkq"}};
  for (const auto& [id, name] : marks) EXPECT_STREQ(tablebaseDescriptors[id].name, name);
  EXPECT_EQ(Id("knkbb"), 0);   // not a table: the side with more men is named first
}

// The loop includes kk at id 0. A symmetric record must have equal entry counts on its two sides.
TEST_F(Descriptors, FlagCounts) {
  int symmetric = 0, wide = 0, split = 0;
  for (const TablebaseDescriptor& r : tablebaseDescriptors) {
    symmetric += r.Is(TB_SYMMETRIC);
    wide += r.Is(TB_WIDE_ENTRIES);
    split += r.Is(TB_SPLIT_INTO_EXTENTS);
    if (r.Is(TB_SYMMETRIC)) {
      EXPECT_EQ(r.entryCount[0], r.entryCount[1]) << r.name;
    }
  }
  EXPECT_EQ(symmetric, 20);
  EXPECT_EQ(wide, 64);
  EXPECT_EQ(split, 153);
  // kpkp has the same men on both sides, yet it is not flagged symmetric. Its two sides happen to
  // hold the same count, 3,863,492 each (see TellingRows).
  EXPECT_FALSE(Record("kpkp").Is(TB_SYMMETRIC));
}

// Each Row gives the expected flags, the entry count for each side and the extent count for each
// side. The rows cover plain, symmetric, wide and split records, from the smallest tables up to
// the largest split one.
TEST_F(Descriptors, TellingRows) {
  struct Row { const char* name; u32 flags; u64 count0, count1; int extents0, extents1; };
  const Row rows[] = {
      {"kqk", 0, 25629, 28644, 1, 1},
      {"kpk", 0, 81664, 84012, 1, 1},
      {"krk", 0, 27030, 28644, 1, 1},
      {"kpkp", 0, 3863492, 3863492, 1, 1},
      {"kqkr", 0, 1563735, 1649196, 1, 1},
      {"kppkp", 0, 84219361, 89391280, 1, 1},
      {"knnknn", TB_SYMMETRIC, 1301488080, 1301488080, 1, 1},
      {"kppkpp", TB_SYMMETRIC | TB_WIDE_ENTRIES, 1917741812, 1917741812, 1, 1},
      {"kbnkbn", TB_SYMMETRIC, 5489194800ull, 5489194800ull, 1, 1},
      {"krpkrp", TB_SYMMETRIC | TB_SPLIT_INTO_EXTENTS, 13338233184ull, 13338233184ull, 7, 7},
      {"kbnpkr", TB_WIDE_ENTRIES | TB_SPLIT_INTO_EXTENTS, 16186823401ull, 17957825280ull, 16, 17},
  };
  for (const Row& r : rows) {
    const TablebaseDescriptor& d = Record(r.name);
    EXPECT_EQ(d.flags, r.flags) << r.name;
    EXPECT_EQ(d.entryCount[0], r.count0) << r.name;
    EXPECT_EQ(d.entryCount[1], r.count1) << r.name;
    EXPECT_EQ(ExtentCount(d.id, 0), r.extents0) << r.name;
    EXPECT_EQ(ExtentCount(d.id, 1), r.extents1) << r.name;
  }
  // Skipping kk, no side needs more than 17 extents. That maximum is kbnpkr side 1.
  int most = 0;
  for (int id = 1; id < TABLEBASE_COUNT; id++) most = std::max({most, ExtentCount(id, 0), ExtentCount(id, 1)});
  EXPECT_EQ(most, 17);
}

// Temporarily overwrites kbnpkr's side-0 count, a wide split side. With 2^30 entries it already
// needs two extents, while 2^30 - 1 entries fit in one. This matches TellingRows, where
// 16,186,823,401 entries (just over 15 x 2^30) take 16 extents. EXPECT failures do not return
// early, so the restore on the last line always runs.
TEST_F(Descriptors, ExtentCountAtTheWideBoundary) {
  TablebaseDescriptor& d = tablebaseDescriptors[Id("kbnpkr")];
  const u64 saved = d.entryCount[0];
  d.entryCount[0] = u64{1} << 30;
  EXPECT_EQ(ExtentCount(d.id, 0), 2);
  d.entryCount[0] = (u64{1} << 30) - 1;
  EXPECT_EQ(ExtentCount(d.id, 0), 1);
  d.entryCount[0] = saved;
}

// Entry counts equal the index space except where the file adds an
// en-passant area (both sides have pawns) or ends early.
TEST_F(Descriptors, EntryCountsAgainstIndexSpaces) {
  // Each Class covers a range of ids. It gives the expected number of sides whose entry count
  // equals the index space, the number of sides whose space exceeds 32 bits, and the largest space
  // in the range.
  struct Class { int from, to, equal; u64 above32, largest; };
  // Largest spaces: kXYpk side 1 (84,012 x 61 x 60) and kXYpkb side 1 (the
  // bishop's single-man total 106,500 x 60 x 59 x 48).
  const Class classes[] = {{1, 145, 234, 0, 307483920},
                           {146, 265, 165, 162, 17652988800ull},
                           {266, 440, 248, 204, 18096480000ull}};
  for (const Class& c : classes) {
    int equal = 0;
    u64 above32 = 0, largest = 0;
    for (int id = c.from; id <= c.to; id++) {
      const TablebaseDescriptor& d = tablebaseDescriptors[id];
      int first[5], second[5];
      NameCounts(d.name, 0, first);
      NameCounts(d.name, 1, second);
      // NameCounts index 0 is the pawn count.
      const bool pawnsOnBothSides = first[0] > 0 && second[0] > 0;
      for (int side = 0; side < 2; side++) {
        u64 space = IndexSpace(id, side);
        equal += d.entryCount[side] == space;
        // Counts the sides whose index space cannot be held in a u32.
        above32 += space > 0xFFFFFFFFull;
        largest = std::max(largest, space);
        // larger exactly where both sides have pawns
        EXPECT_EQ(d.entryCount[side] > space, pawnsOnBothSides) << d.name << " " << side;
      }
    }
    EXPECT_EQ(equal, c.equal) << c.from;
    EXPECT_EQ(above32, c.above32) << c.from;
    EXPECT_EQ(largest, c.largest) << c.from;
  }
  // Spot values of the index space. For kpkp side 0 the space is 3,838,208 against 3,863,492
  // entries, so the en-passant area adds 25,284.
  struct Space { const char* name; int side; u64 space; };
  const Space spaces[] = {{"kpkp", 0, 3838208},          {"kbnk", 0, 1550621},        {"kppkr", 1, 119211552},
                          {"kqqqk", 0, 12489057},        {"knnknn", 1, 1301488080},   {"krbknp", 0, 17652988800ull},
                          {"krbkbp", 0, 17652988800ull}, {"krbnkp", 1, 17634524160ull}, {"kbnpkp", 0, 12894590342ull},
                          {"kpppkq", 1, 1733266752}};
  for (const Space& s : spaces) EXPECT_EQ(IndexSpace(Id(s.name), s.side), s.space) << s.name;
}

// The path must be a writable char array because fileName holds char pointers. Each assignment is
// cleared afterwards, so later tests see nothing registered.
TEST_F(Descriptors, SymmetricSideOneUsesSideZeroNames) {
  static char path[] = "tb/krkr.nbw";
  TablebaseDescriptor& krkr = tablebaseDescriptors[Id("krkr")];
  EXPECT_FALSE(IsSideRegistered(krkr.id, 1));
  krkr.fileName[0][0] = path;
  EXPECT_TRUE(IsSideRegistered(krkr.id, 0));
  EXPECT_TRUE(IsSideRegistered(krkr.id, 1));
  krkr.fileName[0][0] = nullptr;

  // A split side counts as registered from any of its extents.
  TablebaseDescriptor& krpkbn = tablebaseDescriptors[Id("krpkbn")];
  krpkbn.fileName[1][3] = path;
  EXPECT_TRUE(IsSideRegistered(krpkbn.id, 1));
  EXPECT_FALSE(IsSideRegistered(krpkbn.id, 0));
  EXPECT_TRUE(IsExtentRegistered(krpkbn.id, 1, 3));
  EXPECT_FALSE(IsExtentRegistered(krpkbn.id, 1, 2));
  krpkbn.fileName[1][3] = nullptr;

  // kk, an id one past the table and side 2 are all reported as unregistered, not looked up.
  EXPECT_FALSE(IsSideRegistered(0, 0));
  EXPECT_FALSE(IsSideRegistered(TABLEBASE_COUNT, 0));
  EXPECT_FALSE(IsSideRegistered(1, 2));
}

// Counts run pawn to queen: White at 0-4, Black at 5-9. The result is the id when White holds the
// first-named side's men, minus the id when Black does, and 0 when no table matches.
TEST_F(Descriptors, MaterialLookup) {
  auto lookup = [](std::initializer_list<int> white, std::initializer_list<int> black) {
    int counts[10] = {};
    std::copy(white.begin(), white.end(), counts);
    std::copy(black.begin(), black.end(), counts + 5);
    return FindTableForMaterial(counts);
  };
  EXPECT_EQ(lookup({0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}), Id("kqkr"));
  EXPECT_EQ(lookup({0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}), -Id("kqkr"));
  EXPECT_EQ(lookup({1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}), -6);   // kpkp: Black is the first-named side
  EXPECT_EQ(lookup({0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}), Id("knkn"));
  EXPECT_EQ(lookup({1, 1, 1, 0, 0}, {0, 0, 0, 1, 0}), Id("kbnpkr"));
  EXPECT_EQ(lookup({0, 0, 0, 1, 0}, {1, 1, 1, 0, 0}), -Id("kbnpkr"));
  // Bare kings give 0 rather than kk's id.
  EXPECT_EQ(lookup({0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(lookup({0, 0, 0, 0, 0}, {0, 2, 0, 0, 0}), -Id("knnk"));
  // Five pawns against a bare king makes seven men, so no table matches.
  EXPECT_EQ(lookup({5, 0, 0, 0, 0}, {0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(lookup({2, 0, 0, 0, 0}, {0, 1, 1, 1, 0}), 0);   // seven men
  // A negative count matches nothing.
  EXPECT_EQ(lookup({-1, 0, 0, 0, 0}, {0, 0, 0, 0, 1}), 0);
  // Every record's own material finds it.
  for (int id = 1; id < TABLEBASE_COUNT; id++) {
    // The first-named side is placed as White, so every record returns its own id except kpkp,
    // which returns -6.
    int counts[10];
    NameCounts(tablebaseDescriptors[id].name, 0, counts);
    NameCounts(tablebaseDescriptors[id].name, 1, counts + 5);
    EXPECT_EQ(FindTableForMaterial(counts), id == 6 ? -6 : id) << tablebaseDescriptors[id].name;
  }
}

}  // namespace
