// Positions of one table's men for the index tests: legality as the index
// scheme needs it, square lists, and the symmetric images.
#pragma once
#include <array>
#include <cstdlib>

#include "tablebases/descriptors.h"

namespace index_test {

// Men of a record's name, first-named side first; kings are men 0 (first
// side) and 1 (second side).
struct TableMen {
  int count = 0;
  int side[8] = {};
  PieceType type[8] = {};

  explicit TableMen(const char* name) {
    side[0] = 0, type[0] = KING, side[1] = 1, type[1] = KING;
    count = 2;
    for (int s = 0; s < 2; s++) {
      int counts[5];
      NameCounts(name, s, counts);
      for (PieceType t = QUEEN; t >= PAWN; t--)
        for (int i = 0; i < counts[t - 1]; i++) side[count] = s, type[count++] = t;
    }
  }
};

using Placement = std::array<int, 8>;   // Square64 of each man

inline int FileOf64(int s) { return s & 7; }
inline int RankOf64(int s) { return s >> 3; }

// Does the man on `from` attack `target`? Pawns of side 0 move up when
// invert is 0.
inline bool Attacks(PieceType type, int side, u32 invert, int from, int target, u64 occupied) {
  int df = FileOf64(target) - FileOf64(from), dr = RankOf64(target) - RankOf64(from);
  if (df == 0 && dr == 0) return false;
  switch (type) {
    case PAWN: {
      int up = (side == 0) == (invert == 0) ? 1 : -1;
      return dr == up && (df == 1 || df == -1);
    }
    case KNIGHT: return df * df + dr * dr == 5;
    case KING: return df * df <= 1 && dr * dr <= 1;
    default: break;
  }
  bool straight = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
  if (!((type == ROOK && straight) || (type == BISHOP && diagonal) || (type == QUEEN && (straight || diagonal))))
    return false;
  int stepFile = (df > 0) - (df < 0), stepRank = (dr > 0) - (dr < 0);
  for (int f = FileOf64(from) + stepFile, r = RankOf64(from) + stepRank; f != FileOf64(target) || r != RankOf64(target);
       f += stepFile, r += stepRank)
    if ((occupied >> (r * 8 + f)) & 1) return false;
  return true;
}

// Legal for the index scheme with `mover` to move: distinct squares, kings
// apart, pawns on ranks 2-7, the side not to move not in check.
inline bool IsLegalPlacement(const TableMen& men, const Placement& at, int mover, u32 invert = 0) {
  u64 occupied = 0;
  for (int i = 0; i < men.count; i++) {
    if ((occupied >> at[i]) & 1) return false;
    occupied |= u64{1} << at[i];
    if (men.type[i] == PAWN && (at[i] < 8 || at[i] > 55)) return false;
  }
  const int target = at[1 - mover];
  for (int i = 0; i < men.count; i++)
    if (men.side[i] == mover && Attacks(men.type[i], mover, invert, at[i], target, occupied)) return false;
  return true;
}

inline void ToLists(const TableMen& men, const Placement& at, SquareList lists[2]) {
  for (int s = 0; s < 2; s++)
    for (u32& slot : lists[s].squares) slot = 0;
  int used[2][7] = {};
  for (int i = 0; i < men.count; i++) {
    int s = men.side[i];
    if (men.type[i] == KING) {
      lists[s][SQUARE_LIST_KING] = static_cast<u32>(at[i]);
    } else {
      lists[s][SquareListSlot(men.type[i]) + used[s][men.type[i]]++] = static_cast<u32>(at[i]);
    }
  }
}

inline u64 IndexOf(int id, int side, const TableMen& men, const Placement& at, u32 invert = 0) {
  SquareList lists[2];
  ToLists(men, at, lists);
  return tablebaseDescriptors[id].indexFunctions[side](lists[0], lists[1], NO_EN_PASSANT, invert);
}

// Square maps of the board's symmetries: bit 0 mirrors files, bit 1 ranks,
// bit 2 reflects in the a1-h8 diagonal (applied last).
inline int MapSquare(int symmetry, int s) {
  if (symmetry & 1) s ^= 7;
  if (symmetry & 2) s ^= 56;
  if (symmetry & 4) s = FileOf64(s) * 8 + RankOf64(s);
  return s;
}

inline Placement MapPlacement(int symmetry, const TableMen& men, const Placement& at) {
  Placement out = at;
  for (int i = 0; i < men.count; i++) out[i] = MapSquare(symmetry, at[i]);
  return out;
}

inline bool HasPawns(const TableMen& men) {
  for (int i = 0; i < men.count; i++)
    if (men.type[i] == PAWN) return true;
  return false;
}

}  // namespace index_test
