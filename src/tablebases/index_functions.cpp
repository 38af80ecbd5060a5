#include "tablebases/index_functions.h"

#include <array>
#include <utility>

#include "tablebases/index_plan.h"
#include "tablebases/index_tables.h"

namespace {

constexpr u32 BAD_SQUARE = 64;

// The eight square maps of S: bit 0 mirrors files, bit 1 ranks, bit 2
// reflects in the a1-h8 diagonal afterwards.
constexpr std::array<std::array<u8, 64>, 8> MakeSymmetryMaps() {
  std::array<std::array<u8, 64>, 8> maps{};
  for (int m = 0; m < 8; m++) {
    for (int x = 0; x < 64; x++) {
      int y = x ^ ((m & 1) ? 7 : 0) ^ ((m & 2) ? 56 : 0);
      maps[m][x] = static_cast<u8>((m & 4) ? (y & 7) * 8 + (y >> 3) : y);
    }
  }
  return maps;
}
constexpr std::array<std::array<u8, 64>, 8> symmetryMaps = MakeSymmetryMaps();

u64 Choose(u64 n, int k) {
  if (k == 1) return n;
  if (k == 2) return n * (n - 1) / 2;
  return n * (n - 1) * (n - 2) / 6;
}

// Digit of a set from its men's distinct numbers: C(v3,3) + C(v2,2) + v1
// with v1 < v2 < v3, whatever slot order the men came in.
inline u64 SetDigit(u32* v, int count) {
  if (count >= 2 && v[0] > v[1]) std::swap(v[0], v[1]);
  if (count == 3) {
    if (v[1] > v[2]) std::swap(v[1], v[2]);
    if (v[0] > v[1]) std::swap(v[0], v[1]);
  }
  u64 digit = v[0];
  if (count >= 2) digit += Choose(v[1], 2);
  if (count == 3) digit += Choose(v[2], 3);
  return digit;
}

constexpr u64 Bit(u32 square) { return u64{1} << square; }
// Bit count without relying on a popcount instruction being enabled.
inline u32 BitCount(u64 x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<u32>((x * 0x0101010101010101ull) >> 56);
}
// Number of squares of `set` below `square`.
inline u32 CountBelow(u64 set, u32 square) { return BitCount(set & (Bit(square) - 1)); }

u64 Compute(const IndexPlan& plan, const SquareList& first, const SquareList& second, u32 invert) {
  const SquareList* lists[2] = {&first, &second};
  const u32 k1 = (*lists[plan.mover])[SQUARE_LIST_KING];
  const u32 k2 = (*lists[1 - plan.mover])[SQUARE_LIST_KING];
  if (k1 > 63 || k2 > 63) return ENTRY_NOT_AVAILABLE;

  // Symmetry transform S into the canonical orientation, as a square map.
  u32 mask;
  u32 reflect = 0;
  if (plan.family == PAWN_FAMILY) {
    mask = pawnMirrorMask[k1] ^ invertMask[invert != 0 ? 1 : 0];
  } else {
    mask = quadrantMirrorMask[k1];
    const u32 s1 = k1 ^ mask, s2 = k2 ^ mask;
    reflect = (inTriangle[s1] && (onOrBelowDiagonal[s2] || offDiagonal[s1])) ? 0 : 1;
  }
  const u8* map = symmetryMaps[(mask & 1) | ((mask >> 2) & 2) | (reflect << 2)].data();
  auto transform = [map](u32 x) -> u32 { return x > 63 ? BAD_SQUARE : map[x]; };
  // The group frame G mirrors the ranks when the mover is the second side
  // with pawns in its group, so that its pawns move towards rank 8.
  const u32 flip = plan.flipped ? 56 : 0;
  const u32 sK1 = transform(k1), sK2 = transform(k2);
  const u32 gK1 = sK1 ^ flip, gK2 = sK2 ^ flip;
  const i16 kingPair =
      plan.family == PAWN_FAMILY ? kingPairIndexPawns[gK1][gK2] : kingPairIndexNoPawns[gK1][gK2];
  if (kingPair == NO_KING_PAIR) return ENTRY_NOT_AVAILABLE;

  u64 placed = Bit(sK1) | Bit(sK2);   // kings and group men, in S
  u64 groupPawns = 0;
  u64 value = static_cast<u64>(kingPair);
  if (plan.groupSetCount > 0) {
    u64 digits = 0;
    for (int i = 0; i < plan.groupSetCount; i++) {
      const IndexManSet& set = plan.group[i];
      const u8* relative = relativeSquare[set.kind] + gK2 * 64;
      const u32 k1Allowed = relative[gK1] != NO_RELATIVE_SQUARE ? 1 : 0;
      const u32 available = allowedSquareCount[set.kind][gK2] - k1Allowed;
      u32 reduced[3] = {0, 0, 0};
      for (int m = 0; m < set.count; m++) {
        const u32 s = transform((*lists[set.list])[set.slot + m]);
        if (s == BAD_SQUARE || (placed & Bit(s)) != 0) return ENTRY_NOT_AVAILABLE;
        placed |= Bit(s);
        if (set.IsPawns()) groupPawns |= Bit(s);
        const u32 g = s ^ flip;
        if (relative[g] == NO_RELATIVE_SQUARE) return ENTRY_NOT_AVAILABLE;
        reduced[m] = relative[g] - (k1Allowed != 0 && gK1 < g ? 1 : 0);
      }
      digits = digits * Choose(available, set.count) + SetDigit(reduced, set.count);
    }
    value = static_cast<u64>(plan.groupOffsets[kingPair]) + digits;
  }

  // Tail squares first: every pawn of the position blocks every tail piece,
  // also pawns whose own digit comes later.
  u32 tailSquares[3][3];
  u64 tailSets[3] = {0, 0, 0};
  u64 tailPawns = 0;
  u64 everyone = placed;
  for (int i = 0; i < plan.tailSetCount; i++) {
    const IndexManSet& set = plan.tail[i];
    for (int m = 0; m < set.count; m++) {
      const u32 s = transform((*lists[set.list])[set.slot + m]);
      if (s == BAD_SQUARE || (everyone & Bit(s)) != 0) return ENTRY_NOT_AVAILABLE;
      everyone |= Bit(s);
      if (set.IsPawns() && (s < 8 || s > 55)) return ENTRY_NOT_AVAILABLE;
      tailSquares[i][m] = s;
      tailSets[i] |= Bit(s);
    }
    if (set.IsPawns()) tailPawns |= tailSets[i];
  }

  for (int i = 0; i < plan.tailSetCount; i++) {
    const IndexManSet& set = plan.tail[i];
    u64 earlier = 0;
    for (int j = 0; j < plan.tailSetCount; j++)
      if (plan.tailEarlier[i] & (1u << j)) earlier |= tailSets[j];
    // Pawns count among the squares left by the pawns counted before them;
    // pieces among those left by kings, group, all pawns and earlier pieces.
    const u64 before = set.IsPawns() ? groupPawns | earlier : placed | tailPawns | earlier;
    const u32 base = set.IsPawns() ? 8 : 0;
    u32 numbers[3] = {0, 0, 0};
    for (int m = 0; m < set.count; m++) {
      const u32 s = tailSquares[i][m];
      numbers[m] = s - base - CountBelow(before, s);
    }
    value = value * plan.tailRadix[i] + SetDigit(numbers, set.count);
  }
  return value;
}

}  // namespace

u64 ComputeEntryNumber(const IndexPlan& plan, const SquareList& first, const SquareList& second, u32 invert) {
  if (plan.exchangedTwin) return Compute(*plan.twin, second, first, invert != 0 ? 0 : 1);
  if (!plan.valid) return ENTRY_NOT_AVAILABLE;
  return Compute(plan, first, second, invert);
}

u64 ComputeEntryNumber(int id, int side, const SquareList& first, const SquareList& second, u32 /*epSquare*/,
                       u32 invert) {
  if (id <= 0 || id >= TABLEBASE_COUNT || side < 0 || side > 1) return ENTRY_NOT_AVAILABLE;
  return ComputeEntryNumber(indexPlans[id][side], first, second, invert);
}
