// Every legal position of every three- and four-man table, in the canonical
// orientation: each gets an entry number, no two share one, and the highest
// is the last entry of the file (or of the index space before an
// en-passant area).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/effort.h"
#include "index_position_support.h"
#include "index_test_support.h"
#include "tablebases/index_plan.h"

using namespace index_test;

namespace {

constexpr bool FULL_SWEEP = FULL_EFFORT;   // otherwise four men with K1 on c2 only

// Enumerates the men from `next` on into the lists, skipping occupied
// squares, pawns on the first and last ranks, and like men out of order.
template <typename Visit>
void PlaceRest(const TableMen& men, const int* slot, Placement& at, u64 occupied, SquareList* lists, int next,
               Visit& visit) {
  if (next == men.count) {
    visit(occupied);
    return;
  }
  const bool like = next > 2 && men.side[next] == men.side[next - 1] && men.type[next] == men.type[next - 1];
  const bool pawn = men.type[next] == PAWN;
  for (int s = like ? at[next - 1] + 1 : 0; s < 64; s++) {
    if ((occupied >> s) & 1 || (pawn && (s < 8 || s > 55))) continue;
    at[next] = s;
    lists[men.side[next]][slot[next]] = static_cast<u32>(s);
    PlaceRest(men, slot, at, occupied | (u64{1} << s), lists, next + 1, visit);
  }
}

struct SweepResult {
  u64 positions = 0, highest = 0, failures = 0;
  std::string firstFailure;
};

// K1 in the region the transform maps to, where the transform is the
// identity, so distinct positions must get distinct numbers.
SweepResult SweepCanonical(int id, int side, bool onlySomeKingSquares) {
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  const TableMen men(record.name);
  const bool pawns = HasPawns(men);
  const u64 space = IndexSpace(id, side);
  const IndexFunction function = record.indexFunctions[side];
  std::vector<u8> seen(space, 0);
  int slot[8], used[2][7] = {};
  for (int i = 0; i < men.count; i++)
    slot[i] = men.type[i] == KING ? SQUARE_LIST_KING : SquareListSlot(men.type[i]) + used[men.side[i]][men.type[i]]++;
  SquareList lists[2] = {};
  SweepResult result;
  Placement at{};
  auto visit = [&](u64 occupied) {
    for (int i = 2; i < men.count; i++)
      if (men.side[i] == side && Attacks(men.type[i], side, 0, at[i], at[1 - side], occupied)) return;
    result.positions++;
    const u64 index = function(lists[0], lists[1], NO_EN_PASSANT, 0);
    if (index >= space || index >= record.entryCount[side] || seen[index]) {
      if (result.failures++ == 0) {
        char text[128];
        std::snprintf(text, sizeof text, "%s side %d index %llu squares %d %d %d %d", record.name, side,
                      static_cast<unsigned long long>(index), at[0], at[1], at[2], at[3]);
        result.firstFailure = text;
      }
      return;
    }
    seen[index] = 1;
    result.highest = std::max(result.highest, index);
  };
  for (int k1 = 0; k1 < 64; k1++) {
    const bool canonical = pawns ? FileOf64(k1) <= 3 : inTriangle[k1] != 0;
    if (!canonical || (onlySomeKingSquares && k1 != 10)) continue;
    for (int k2 = 0; k2 < 64; k2++) {
      if (!pawns && FileOf64(k1) == RankOf64(k1) && FileOf64(k2) < RankOf64(k2)) continue;
      const int df = FileOf64(k1) - FileOf64(k2), dr = RankOf64(k1) - RankOf64(k2);
      if (df * df <= 1 && dr * dr <= 1) continue;
      at[side] = k1;
      at[1 - side] = k2;
      lists[side][SQUARE_LIST_KING] = static_cast<u32>(k1);
      lists[1 - side][SQUARE_LIST_KING] = static_cast<u32>(k2);
      PlaceRest(men, slot, at, (u64{1} << k1) | (u64{1} << k2), lists, 2, visit);
    }
  }
  return result;
}

class Sweep : public IndexTablesReady {};

TEST_F(Sweep, ThreeAndFourMenCanonicalPositions) {
  // One task per record and side, spread over the machine's cores.
  std::vector<SweepResult> results(2 * 36);
  std::atomic<int> nextTask{2};
  auto worker = [&] {
    for (int task; (task = nextTask.fetch_add(1)) < 72;)
      results[task] = SweepCanonical(task / 2, task % 2, !FULL_SWEEP && task / 2 > 5);
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::min(8u, std::thread::hardware_concurrency())); t++)
    threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();

  for (int id = 1; id <= 35; id++) {
    for (int side = 0; side < 2; side++) {
      const TablebaseDescriptor& record = tablebaseDescriptors[id];
      const SweepResult& r = results[id * 2 + side];
      EXPECT_EQ(r.failures, 0u) << r.firstFailure;
      EXPECT_GT(r.positions, 0u);
      if (FULL_SWEEP || id <= 5) {
        // The file ends at the last legal entry; an en-passant area follows
        // the whole index space.
        u64 end = std::min(record.entryCount[side], IndexSpace(id, side));
        EXPECT_EQ(r.highest + 1, end) << record.name << " side " << side;
      }
    }
  }
}

bool KingsOnFoldedDiagonal(int k1, int k2) {
  int fold = (FileOf64(k1) > 3 ? 7 : 0) ^ (RankOf64(k1) > 3 ? 56 : 0);
  k1 ^= fold, k2 ^= fold;
  return FileOf64(k1) == RankOf64(k1) && FileOf64(k2) == RankOf64(k2);
}

// Every legal three-man position, in every orientation, gets the number of
// its symmetric images.
TEST_F(Sweep, ThreeMenAllOrientations) {
  for (int id = 1; id <= 5; id++) {
    if (!FULL_SWEEP && id != 2) continue;   // sanitizer builds: knk alone
    const TableMen men(tablebaseDescriptors[id].name);
    const bool pawns = HasPawns(men);
    for (int side = 0; side < 2; side++) {
      int failures = 0;
      Placement at{};
      for (at[0] = 0; at[0] < 64; at[0]++)
        for (at[1] = 0; at[1] < 64; at[1]++)
          for (at[2] = 0; at[2] < 64; at[2]++) {
            if (!IsLegalPlacement(men, at, side)) continue;
            u64 index = IndexOf(id, side, men, at);
            ASSERT_NE(index, ENTRY_NOT_AVAILABLE);
            for (int symmetry = 1; symmetry < 8; symmetry++) {
              if (pawns && symmetry != 1 && symmetry != 2) continue;
              // With both kings on the folded diagonal a position and its
              // reflection are both canonical and keep their own numbers.
              if (!pawns && KingsOnFoldedDiagonal(at[side], at[1 - side])) continue;
              // the rank mirror of a pawn position is read with the colours' roles exchanged
              u32 invert = pawns && symmetry == 2 ? 1 : 0;
              u64 image = IndexOf(id, side, men, MapPlacement(symmetry, men, at), invert);
              if (image != index && failures++ < 5)
                ADD_FAILURE() << tablebaseDescriptors[id].name << " side " << side << " symmetry " << symmetry;
            }
          }
      EXPECT_EQ(failures, 0);
    }
  }
}

}  // namespace
