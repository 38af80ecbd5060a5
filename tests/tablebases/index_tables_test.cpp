// The index scheme's support tables against their known values.
#include <gtest/gtest.h>

#include "index_test_support.h"

using namespace index_test;

namespace {

// Converts a square name to 0..63 as rank * 8 + file, so "d4" is 3 * 8 + 3 = 27 and "a8" is 56.
int Sq(const char* text) { return SquareFromText(text); }

// SetUpTestSuite inherited from IndexTablesReady builds the tables once before the first test of
// this suite runs.
class IndexTables : public IndexTablesReady {};

TEST_F(IndexTables, KingPairNumbers) {
  struct Row { const char* k1; const char* k2; i16 number; };
  // K1 on e1 (file index 4) has no pawn number, and neither do the adjacent kings a1 and b2.
  const Row pawnRows[] = {{"a1", "c1", 0},    {"b1", "d1", 60},   {"a2", "c1", 234},       {"d4", "a1", 848},
                          {"a8", "a1", 1572}, {"d8", "h8", 1805}, {"e1", "a1", NO_KING_PAIR}, {"a1", "b2", NO_KING_PAIR}};
  // a2 as K1 has no pawnless number, although the pawn table gives a2 with c1 the number 234.
  const Row pawnlessRows[] = {{"a1", "c1", 0},   {"b1", "d1", 33},  {"c1", "a1", 91},  {"b2", "d1", 207},
                              {"c3", "a1", 347}, {"d4", "a1", 432}, {"d4", "h8", 461},
                              {"c3", "a5", NO_KING_PAIR},   // K2 above the diagonal with K1 on it
                              {"a2", "c1", NO_KING_PAIR}};
  // Both squares go into the failure message, so a mismatch names the pair that failed.
  for (const Row& r : pawnRows) EXPECT_EQ(kingPairIndexPawns[Sq(r.k1)][Sq(r.k2)], r.number) << r.k1 << r.k2;
  for (const Row& r : pawnlessRows) EXPECT_EQ(kingPairIndexNoPawns[Sq(r.k1)][Sq(r.k2)], r.number) << r.k1 << r.k2;
  int pawnPairs = 0, pawnlessPairs = 0;
  // For each K1 square this counts the K2 squares that get a number. The pawn count is also
  // checked per square, while the pawnless count is only summed.
  for (int a = 0; a < 64; a++) {
    int partners = 0;
    for (int b = 0; b < 64; b++) {
      partners += kingPairIndexPawns[a][b] != NO_KING_PAIR;
      pawnlessPairs += kingPairIndexNoPawns[a][b] != NO_KING_PAIR;
    }
    pawnPairs += partners;
    // Only K1 on files a to d gets the per-square check. The e1 row shows that files e to h have
    // no numbers, so their partner count would be 0.
    if ((a & 7) > 3) continue;
    bool corner = a == Sq("a1") || a == Sq("a8");
    // The edge here is file a, rank 1 or rank 8. File h never reaches this line because of the
    // skip above, so b to d are not edges.
    bool edge = (a & 7) == 0 || a < 8 || a >= 56;
    // The counts are 64 minus K1's own square and its neighbours. A corner has 3 neighbours (64 -
    // 4 = 60), an edge square has 5 (58), and any other square has 8 (55).
    EXPECT_EQ(partners, corner ? 60 : edge ? 58 : 55) << a;
  }
  EXPECT_EQ(pawnPairs, PAWN_KING_PAIRS);
  EXPECT_EQ(pawnlessPairs, PAWNLESS_KING_PAIRS);
}

TEST_F(IndexTables, RelativeSquaresAndCounts) {
  // relativeSquare is indexed [kind][K2 * 64 + square]. It gives the square's ordinal among the
  // squares allowed for that kind, or NO_RELATIVE_SQUARE. c2 is a knight's jump from a1.
  EXPECT_EQ(relativeSquare[MOVER_KNIGHT][Sq("a1") * 64 + Sq("c2")], NO_RELATIVE_SQUARE);
  // b1 (square 1) gets ordinal 0. Because the gap-free check below scans squares upward from 0,
  // this means a1 itself is not allowed.
  EXPECT_EQ(relativeSquare[MOVER_KNIGHT][Sq("a1") * 64 + Sq("b1")], 0);
  EXPECT_EQ(relativeSquare[MOVER_PAWN][Sq("e4") * 64 + Sq("d3")], NO_RELATIVE_SQUARE);
  EXPECT_EQ(relativeSquare[OTHER_PAWN][Sq("e4") * 64 + Sq("a1")], NO_RELATIVE_SQUARE);
  // f4 is square 29 and its ordinal is also 29, so no square below it is excluded for a bishop
  // when K2 is on b6.
  EXPECT_EQ(relativeSquare[MOVER_BISHOP][Sq("b6") * 64 + Sq("f4")], 29);
  // K2 on a1 / e4 / h8, kinds 0 to 5
  const u8 expected[6][3] = {{48, 47, 48}, {48, 45, 47}, {61, 55, 61}, {62, 59, 62}, {61, 59, 61}, {60, 55, 60}};
  for (int kind = 0; kind < MAN_KIND_COUNT; kind++) {
    EXPECT_EQ(allowedSquareCount[kind][Sq("a1")], expected[kind][0]) << kind;
    EXPECT_EQ(allowedSquareCount[kind][Sq("e4")], expected[kind][1]) << kind;
    EXPECT_EQ(allowedSquareCount[kind][Sq("h8")], expected[kind][2]) << kind;
    // ordinals run 0..count-1 without gaps
    for (int k2 = 0; k2 < 64; k2++) {
      int next = 0;
      for (int s = 0; s < 64; s++) {
        u8 r = relativeSquare[kind][k2 * 64 + s];
        if (r == NO_RELATIVE_SQUARE) continue;
        EXPECT_EQ(r, next);
        next++;
      }
      EXPECT_EQ(next, allowedSquareCount[kind][k2]);
    }
  }
}

TEST_F(IndexTables, GroupTotals) {
  struct Row { int family; int key; u64 total; };
  // Each row gives the total GroupTotal must return for a family and composition key.
  const Row rows[] = {
      {PAWN_FAMILY, CompositionKey(0), 84012},       {PAWN_FAMILY, CompositionKey(1), 81664},
      {PAWN_FAMILY, CompositionKey(2), 102748},      {PAWN_FAMILY, CompositionKey(3), 106500},
      {PAWN_FAMILY, CompositionKey(4), 105684},      {PAWN_FAMILY, CompositionKey(5), 100212},
      {PAWNLESS_FAMILY, CompositionKey(2), 26282},   {PAWNLESS_FAMILY, CompositionKey(3), 27243},
      {PAWNLESS_FAMILY, CompositionKey(4), 27036},   {PAWNLESS_FAMILY, CompositionKey(5), 25635},
      {PAWN_FAMILY, CompositionKey(1, 1), 1806671},  {PAWN_FAMILY, CompositionKey(0, 0), 1912372},
      {PAWN_FAMILY, CompositionKey(0, 0, 0), 28388716},
      {PAWN_FAMILY, CompositionKey(3, 2, 1), 274352986},
      {PAWN_FAMILY, CompositionKey(4, 3, 2), 354930000},
      {PAWNLESS_FAMILY, CompositionKey(2, 2), 735304},
      {PAWNLESS_FAMILY, CompositionKey(4, 3, 2), 90787360},
      {PAWNLESS_FAMILY, CompositionKey(5, 5, 5), 12489057},
      {PAWN_FAMILY, CompositionKey(4, 3), 6233400},  {PAWN_FAMILY, CompositionKey(5, 5), 2732826},
      {PAWNLESS_FAMILY, CompositionKey(5, 4), 1500642},
  };
  for (const Row& r : rows) EXPECT_EQ(GroupTotal(r.family, r.key), r.total) << r.family << " " << r.key;
  EXPECT_EQ(GroupOffsets(PAWN_FAMILY, CompositionKey(3))[211], 12426u);
  // Some keys have no offset array in a family, and for those GroupOffsets returns nullptr.
  EXPECT_EQ(GroupOffsets(PAWNLESS_FAMILY, CompositionKey(1)), nullptr);
  EXPECT_EQ(GroupOffsets(PAWN_FAMILY, CompositionKey(1, 0)), nullptr);

  int pawnArrays = 0, pawnlessArrays = 0;
  // Counts, over every composition key, how many keys have an offset array in each family.
  for (int key = 0; key < COMPOSITION_KEYS; key++) {
    pawnArrays += GroupOffsets(PAWN_FAMILY, key) != nullptr;
    pawnlessArrays += GroupOffsets(PAWNLESS_FAMILY, key) != nullptr;
  }
  EXPECT_EQ(pawnArrays, 58);
  EXPECT_EQ(pawnlessArrays, 34);
}

TEST_F(IndexTables, SecondBuildAllocatesNothing) {
  // BuildIndexTables already ran in SetUpTestSuite. Calling it again must leave the allocated byte
  // count unchanged, so a rebuild reuses its storage.
  u64 before = IndexTablesAllocatedBytes();
  EXPECT_EQ(before, 506400u);
  BuildIndexTables();
  EXPECT_EQ(IndexTablesAllocatedBytes(), before);
}

}  // namespace
