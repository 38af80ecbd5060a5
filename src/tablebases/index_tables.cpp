/*
 * Builds, once per process, the tables behind the king-relative group digits. For each man kind,
 * BuildRelativeSquares numbers the squares it may take given the other king's square.
 * BuildComposition then walks the king pairs in number order and stores the running count of group
 * placements, giving an offset array and total per family and composition. BuildAll ends with
 * BuildIndexPlans, which reads the finished offsets; the blocks are never freed and their sizes
 * are summed in allocatedBytes.
 */
#include "tablebases/index_tables.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "tablebases/checked_alloc.h"
#include "tablebases/index_plan.h"

const u8* relativeSquare[MAN_KIND_COUNT];
u8 allowedSquareCount[MAN_KIND_COUNT][64];

namespace {

// These stay null for compositions BuildAll does not make; GroupOffsets and GroupTotal rely on
// this.
u32* groupOffsets[2][COMPOSITION_KEYS];
u64 groupTotals[2][COMPOSITION_KEYS];
std::atomic<u64> allocatedBytes{0};
std::once_flag buildOnce;

// The blocks live until the process ends; a failed allocation is fatal.
void* AllocateOrDie(std::size_t bytes) {
  void* block = CheckedAlloc(bytes);
  allocatedBytes.fetch_add(bytes, std::memory_order_relaxed);
  return block;
}

// Whether a man of this kind may stand on square with the other king on k2
// (k2's own square is handled by the caller).
bool KindAllows(int kind, int k2, int square) {
  using index_detail::File;
  using index_detail::Rank;
  int df = File(square) - File(k2);
  int dr = Rank(square) - Rank(k2);
  switch (kind) {
    case OTHER_PAWN:
      return true;
    case MOVER_PAWN:   // a pawn moving up attacks square + 7 and square + 9
      return !((k2 == square + 7 && File(square) != 0) || (k2 == square + 9 && File(square) != 7));
    case MOVER_KNIGHT:
      return !((df * df + dr * dr) == 5);
    case MOVER_BISHOP:
      return !(df * df == 1 && dr * dr == 1);
    case MOVER_ROOK:
      return !(df * df + dr * dr == 1);
    case MOVER_QUEEN:
      return !(df * df <= 1 && dr * dr <= 1);
  }
  return false;
}

// Number of placements of the group for one king pair: n_X is the kind's
// allowed-square count, less one when K1 stands on an allowed square.
u64 Available(const u8* counts, const u8* relative, int k1, int k2) {
  // Example: a queen with K2 on a1 has 60 allowed squares; with K1 on c3, one of them, it has 59.
  return counts[k2] - (relative[k2 * 64 + k1] != NO_RELATIVE_SQUARE ? 1 : 0);
}

// Zero when too few squares remain, so n - 1 never wraps at n = 0.
u64 Choose2(u64 n) { return n < 2 ? 0 : n * (n - 1) / 2; }
u64 Choose3(u64 n) { return n < 3 ? 0 : n * (n - 1) * (n - 2) / 6; }

template <typename PlacementCount>
void BuildOffsets(u32* offsets, const index_detail::KingPairTable& kingPairs, u64& total, PlacementCount count) {
  // The loops visit pairs in the order MakeKingPairTable numbers them. So offsets[pair] is the sum
  // of the counts of all lower-numbered pairs, and total is the sum over every pair.
  u64 running = 0;
  for (int k1 = 0; k1 < 64; k1++) {
    for (int k2 = 0; k2 < 64; k2++) {
      i16 pair = kingPairs[k1][k2];
      if (pair == NO_KING_PAIR) continue;
      offsets[pair] = static_cast<u32>(running);
      running += count(k1, k2);
    }
  }
  total = running;
}

void BuildComposition(int family, int a, int b, int c) {
  const auto& kingPairs = family == PAWN_FAMILY ? kingPairIndexPawns : kingPairIndexNoPawns;
  int pairs = family == PAWN_FAMILY ? PAWN_KING_PAIRS : PAWNLESS_KING_PAIRS;
  int key = CompositionKey(a, b, c);
  // One offset per king pair of the family: 1806 with pawns, 462 without.
  u32* offsets = static_cast<u32*>(AllocateOrDie(sizeof(u32) * static_cast<std::size_t>(pairs)));
  u64& total = groupTotals[family][key];
  // The first -1 place gives the number of men: b < 0 means one, c < 0 two.
  if (b < 0) {
    BuildSingleOffsets(offsets, kingPairs, allowedSquareCount[a], relativeSquare[a], total);
  } else if (c < 0) {
    BuildPairOffsets(offsets, kingPairs, allowedSquareCount[a], relativeSquare[a], allowedSquareCount[b],
                     relativeSquare[b], total);
  } else {
    BuildTripleOffsets(offsets, kingPairs, allowedSquareCount[a], relativeSquare[a], allowedSquareCount[b],
                       relativeSquare[b], allowedSquareCount[c], relativeSquare[c], total);
  }
  groupOffsets[family][key] = offsets;
}

void BuildAll() {
  // The relative-square tables come first because every BuildComposition reads them.
  for (int kind = 0; kind < MAN_KIND_COUNT; kind++) {
    u8* table = static_cast<u8*>(AllocateOrDie(64 * 64));
    BuildRelativeSquares(kind, table, allowedSquareCount[kind]);
    relativeSquare[kind] = table;
  }
  // Pawns of the side not to move never mix with other kinds; the pawnless
  // family has no pawn kinds.
  for (int a = 0; a < MAN_KIND_COUNT; a++) {
    BuildComposition(PAWN_FAMILY, a, -1, -1);
    if (a >= 2) BuildComposition(PAWNLESS_FAMILY, a, -1, -1);
    // With a = 0 only other-side pawns follow; otherwise b and c run over the mover's kinds no
    // higher than the one before, so each descending composition is built once. Example: a = 3
    // gives pairs (3,1) to (3,3) and triples down to (3,1,1).
    int low = a == 0 ? 0 : 1, high = a == 0 ? 0 : a;
    for (int b = low; b <= high; b++) {
      BuildComposition(PAWN_FAMILY, a, b, -1);
      // The pawnless family builds only compositions whose kinds are all 2 or more, checked
      // through the smallest place: b here, c below.
      if (b >= 2) BuildComposition(PAWNLESS_FAMILY, a, b, -1);
      for (int c = low; c <= (a == 0 ? 0 : b); c++) {
        if (c >= 2) BuildComposition(PAWNLESS_FAMILY, a, b, c);
        BuildComposition(PAWN_FAMILY, a, b, c);
      }
    }
  }
  // This runs last, since the plans store pointers to the offsets built above.
  BuildIndexPlans();
}

}  // namespace

void BuildRelativeSquares(int kind, u8* table, u8* counts) {
  // Every square starts as not allowed; pawns then range over squares 8 to 55 only.
  std::memset(table, NO_RELATIVE_SQUARE, 64 * 64);
  bool pawn = kind == OTHER_PAWN || kind == MOVER_PAWN;
  int first = pawn ? 8 : 0, last = pawn ? 55 : 63;
  for (int k2 = 0; k2 < 64; k2++) {
    int counter = 0;
    for (int square = first; square <= last; square++) {
      if (square == k2 || !KindAllows(kind, k2, square)) continue;
      table[k2 * 64 + square] = static_cast<u8>(counter++);
    }
    counts[k2] = static_cast<u8>(counter);
  }
}

void BuildSingleOffsets(u32* offsets, const index_detail::KingPairTable& kingPairs, const u8* countsA,
                        const u8* relativeA, u64& total) {
  BuildOffsets(offsets, kingPairs, total, [&](int k1, int k2) { return Available(countsA, relativeA, k1, k2); });
}

void BuildPairOffsets(u32* offsets, const index_detail::KingPairTable& kingPairs, const u8* countsA,
                      const u8* relativeA, const u8* countsB, const u8* relativeB, u64& total) {
  // Tables are one per kind, so equal pointers mean two men of one kind, placed as an unordered
  // pair.
  bool like = relativeA == relativeB;
  BuildOffsets(offsets, kingPairs, total, [&](int k1, int k2) {
    u64 nA = Available(countsA, relativeA, k1, k2);
    return like ? Choose2(nA) : nA * Available(countsB, relativeB, k1, k2);
  });
}

void BuildTripleOffsets(u32* offsets, const index_detail::KingPairTable& kingPairs, const u8* countsA,
                        const u8* relativeA, const u8* countsB, const u8* relativeB, const u8* countsC,
                        const u8* relativeC, u64& total) {
  bool likeAB = relativeA == relativeB, likeBC = relativeB == relativeC;
  BuildOffsets(offsets, kingPairs, total, [&](int k1, int k2) {
    u64 nA = Available(countsA, relativeA, k1, k2);
    u64 nB = Available(countsB, relativeB, k1, k2);
    u64 nC = Available(countsC, relativeC, k1, k2);
    // Kinds come in descending order, so equal kinds are adjacent and A equal to C alone cannot
    // occur. Example: three rooks with 60 free squares give Choose3 = 34220.
    if (likeAB && likeBC) return Choose3(nA);
    if (likeAB) return nC * Choose2(nA);
    if (likeBC) return nA * Choose2(nB);
    return nA * nB * nC;
  });
}

const u32* GroupOffsets(int family, int compositionKey) {
  if (family < 0 || family > 1 || compositionKey < 0 || compositionKey >= COMPOSITION_KEYS) return nullptr;
  return groupOffsets[family][compositionKey];
}

u64 GroupTotal(int family, int compositionKey) {
  if (GroupOffsets(family, compositionKey) == nullptr) return 0;
  return groupTotals[family][compositionKey];
}

void BuildIndexTables() { std::call_once(buildOnce, BuildAll); }

u64 IndexTablesAllocatedBytes() { return allocatedBytes.load(std::memory_order_relaxed); }
