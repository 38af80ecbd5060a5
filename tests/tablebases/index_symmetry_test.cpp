// Random legal positions of every table and side: numbers inside the file,
// the same number for symmetric images and for like men in either slot
// order, the exchanged-list identity of symmetric tables, and distinct
// numbers when one man moves over the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/effort.h"
#include "index_position_support.h"
#include "index_test_support.h"
#include "tablebases/index_plan.h"

using namespace index_test;

namespace {

constexpr int POSITIONS_PER_SIDE = ByEffort(100, 12);
constexpr int MOVED_PER_SIDE = ByEffort(2, 1);

Placement RandomLegal(std::mt19937& random, const TableMen& men, int side) {
  for (;;) {
    Placement at{};
    for (int i = 0; i < men.count; i++) at[i] = static_cast<int>(random() % 64);
    if (IsLegalPlacement(men, at, side)) return at;
  }
}

bool KingsOnFoldedDiagonal(int k1, int k2) {
  int fold = (FileOf64(k1) > 3 ? 7 : 0) ^ (RankOf64(k1) > 3 ? 56 : 0);
  k1 ^= fold, k2 ^= fold;
  return FileOf64(k1) == RankOf64(k1) && FileOf64(k2) == RankOf64(k2);
}

// Exchanges like men's squares: the rotation of each run of like men.
Placement PermuteLikeMen(const TableMen& men, Placement at) {
  for (int i = 2; i < men.count;) {
    int j = i;
    while (j + 1 < men.count && men.side[j + 1] == men.side[i] && men.type[j + 1] == men.type[i]) j++;
    std::rotate(at.begin() + i, at.begin() + i + 1, at.begin() + j + 1);
    i = j + 1;
  }
  return at;
}

class RandomPositions : public IndexTablesReady {};

TEST_F(RandomPositions, NumbersAndSymmetries) {
  std::mt19937 random(20240611);
  std::vector<u64> numbers;
  for (int id = 1; id < TABLEBASE_COUNT; id++) {
    const TablebaseDescriptor& record = tablebaseDescriptors[id];
    const TableMen men(record.name);
    const bool pawns = HasPawns(men);
    for (int side = 0; side < 2; side++) {
      const u64 space = IndexSpace(id, side);
      int failures = 0;
      auto check = [&](bool ok, const char* what) {
        if (!ok && failures++ < 3) ADD_FAILURE() << record.name << " side " << side << ": " << what;
      };
      for (int n = 0; n < POSITIONS_PER_SIDE; n++) {
        const Placement at = RandomLegal(random, men, side);
        const u64 index = IndexOf(id, side, men, at);
        check(index < space && index < record.entryCount[side], "number past the file");
        check(IndexOf(id, side, men, PermuteLikeMen(men, at)) == index, "like men reordered");
        if (pawns) {
          check(IndexOf(id, side, men, MapPlacement(1, men, at)) == index, "file mirror");
          // The rank mirror is the same position with the colours exchanged.
          check(IndexOf(id, side, men, MapPlacement(2, men, at), 1) == index, "rank mirror, inverted");
        } else {
          check(IndexOf(id, side, men, at, 1) == index, "pawnless reads no invert flag");
          if (!KingsOnFoldedDiagonal(at[side], at[1 - side]))
            for (int symmetry = 1; symmetry < 8; symmetry++)
              check(IndexOf(id, side, men, MapPlacement(symmetry, men, at)) == index, "board symmetry");
        }
        if (record.Is(TB_SYMMETRIC)) {
          // Side 1 numbers a position as side 0 numbers it with the lists
          // exchanged (and the colours' roles with them).
          SquareList lists[2];
          ToLists(men, at, lists);
          const IndexFunction side0 = record.indexFunctions[0], side1 = record.indexFunctions[1];
          for (u32 invert = 0; invert < 2; invert++)
            check(side1(lists[0], lists[1], NO_EN_PASSANT, invert) ==
                      side0(lists[1], lists[0], NO_EN_PASSANT, pawns ? invert ^ 1 : invert),
                  "exchanged lists");
        }
      }
      // Two men moved over the board together: every legal pair of squares
      // its own number (a digit that overflowed its radix would collide with
      // the next value of a higher digit).
      for (int n = 0; n < MOVED_PER_SIDE; n++) {
        Placement at = RandomLegal(random, men, side);
        const int others = men.count - 2;
        const int a = 2 + static_cast<int>(random() % static_cast<unsigned>(others));
        const int b = others > 1 ? 2 + (a - 2 + 1 + static_cast<int>(random() % static_cast<unsigned>(others - 1))) % others : a;
        // like men: each unordered pair of squares once
        const bool like = men.side[a] == men.side[b] && men.type[a] == men.type[b];
        numbers.clear();
        for (int sa = 0; sa < 64; sa++) {
          for (int sb = like && a != b ? sa + 1 : 0; sb < (a == b ? 1 : 64); sb++) {
            at[a] = sa;
            if (a != b) at[b] = sb;
            if (!IsLegalPlacement(men, at, side)) continue;
            numbers.push_back(IndexOf(id, side, men, at));
          }
        }
        std::sort(numbers.begin(), numbers.end());
        check(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end(), "two placements share a number");
        check(numbers.empty() || numbers.back() < space, "number past the index space");
      }
      EXPECT_EQ(failures, 0) << record.name << " side " << side;
    }
  }
}

}  // namespace
