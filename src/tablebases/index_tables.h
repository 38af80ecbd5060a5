// Support tables of the tablebase index scheme: king-pair numbers, the
// symmetry masks, the squares each kind of man may take relative to the
// other king, and the per-king-pair offsets of every king-relative group.
#pragma once
#include <array>

#include "board/types.h"

// Which relativeSquare table and allowedSquareCount row a man uses.
enum ManKind : int {
  OTHER_PAWN = 0,   // pawn of the side not to move
  MOVER_PAWN = 1,   // pawn of the side to move: may not attack K2
  MOVER_KNIGHT = 2,
  MOVER_BISHOP = 3,
  MOVER_ROOK = 4,
  MOVER_QUEEN = 5,
};
constexpr int MAN_KIND_COUNT = 6;

enum IndexFamily : int { PAWNLESS_FAMILY = 0, PAWN_FAMILY = 1 };

constexpr i16 NO_KING_PAIR = 4000;       // king pair outside the canonical region
constexpr u8 NO_RELATIVE_SQUARE = 255;   // square a man may not take
constexpr int PAWN_KING_PAIRS = 1806;
constexpr int PAWNLESS_KING_PAIRS = 462;

// Constant tables, indexed by Square64 (a1 = 0, h8 = 63).
namespace index_detail {
constexpr int File(int s) { return s & 7; }
constexpr int Rank(int s) { return s >> 3; }
constexpr bool KingsTouch(int a, int b) {
  int df = File(a) - File(b), dr = Rank(a) - Rank(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}
constexpr bool InTriangle(int s) { return File(s) <= 3 && Rank(s) <= File(s); }

using KingPairTable = std::array<std::array<i16, 64>, 64>;

// Allowed pairs numbered in increasing K1 * 64 + K2; others NO_KING_PAIR.
constexpr KingPairTable MakeKingPairTable(bool pawns) {
  KingPairTable table{};
  i16 next = 0;
  for (int k1 = 0; k1 < 64; k1++) {
    for (int k2 = 0; k2 < 64; k2++) {
      bool allowed = !KingsTouch(k1, k2);
      if (pawns) {
        allowed = allowed && File(k1) <= 3;
      } else {
        allowed = allowed && InTriangle(k1) && (File(k1) != Rank(k1) || File(k2) >= Rank(k2));
      }
      table[k1][k2] = allowed ? next++ : NO_KING_PAIR;
    }
  }
  return table;
}

template <typename T, typename F>
constexpr std::array<T, 64> MakeSquareTable(F f) {
  std::array<T, 64> table{};
  for (int s = 0; s < 64; s++) table[s] = static_cast<T>(f(s));
  return table;
}
}  // namespace index_detail

inline constexpr index_detail::KingPairTable kingPairIndexPawns = index_detail::MakeKingPairTable(true);
inline constexpr index_detail::KingPairTable kingPairIndexNoPawns = index_detail::MakeKingPairTable(false);
inline constexpr std::array<u32, 64> pawnMirrorMask =
    index_detail::MakeSquareTable<u32>([](int s) { return index_detail::File(s) >= 4 ? 7 : 0; });
inline constexpr std::array<u32, 2> invertMask = {0, 56};
inline constexpr std::array<u32, 64> quadrantMirrorMask = index_detail::MakeSquareTable<u32>(
    [](int s) { return (index_detail::File(s) >= 4 ? 7 : 0) | (index_detail::Rank(s) >= 4 ? 56 : 0); });
inline constexpr std::array<u8, 64> inTriangle = index_detail::MakeSquareTable<u8>(index_detail::InTriangle);
inline constexpr std::array<u8, 64> onOrBelowDiagonal =
    index_detail::MakeSquareTable<u8>([](int s) { return index_detail::File(s) >= index_detail::Rank(s); });
inline constexpr std::array<u8, 64> offDiagonal =
    index_detail::MakeSquareTable<u8>([](int s) { return index_detail::File(s) != index_detail::Rank(s); });
inline constexpr std::array<u32, 64> diagonalReflect =
    index_detail::MakeSquareTable<u32>([](int s) { return index_detail::File(s) * 8 + index_detail::Rank(s); });

// Start-up tables, valid once BuildIndexTables() has run.
extern const u8* relativeSquare[MAN_KIND_COUNT];    // each [K2 * 64 + square]
extern u8 allowedSquareCount[MAN_KIND_COUNT][64];   // [kind][K2]

// A group composition: one to three ManKinds in descending order, unused
// places -1. Its key selects the offset array.
constexpr int CompositionKey(int a, int b = -1, int c = -1) { return ((a + 1) * 8 + (b + 1)) * 8 + (c + 1); }
constexpr int COMPOSITION_KEYS = 8 * 8 * 8;

// Offsets by king-pair index, or null for a composition that does not exist.
const u32* GroupOffsets(int family, int compositionKey);
u64 GroupTotal(int family, int compositionKey);

// Builds relativeSquare, allowedSquareCount, every group's offsets and the
// index functions' parameters once; later calls return at once. A failed
// allocation prints "*** No se pueden reservar %d bytes de memoria" and ends
// the process with status 1.
void BuildIndexTables();
// Bytes the index tables allocated (0 before the first build).
u64 IndexTablesAllocatedBytes();

void BuildRelativeSquares(int kind, u8* table, u8* counts);
void BuildSingleOffsets(u32* offsets, const index_detail::KingPairTable& kingPairs, const u8* countsA, const u8* relativeA, u64& total);
void BuildPairOffsets(u32* offsets, const index_detail::KingPairTable& kingPairs, const u8* countsA, const u8* relativeA,
                      const u8* countsB, const u8* relativeB, u64& total);
void BuildTripleOffsets(u32* offsets, const index_detail::KingPairTable& kingPairs, const u8* countsA, const u8* relativeA,
                        const u8* countsB, const u8* relativeB, const u8* countsC, const u8* relativeC, u64& total);
