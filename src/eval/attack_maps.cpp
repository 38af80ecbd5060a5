// Attack sets by rays: a slider's ray is cut at its first blocker, found by
// one bit scan (lowest bit on rays that go up the index, highest on rays
// that go down), with no loop over the squares.
#include "eval/attack_maps.h"

namespace {

constexpr int FILE_STEP[8] = {0, 1, 1, -1, 0, -1, -1, 1};   // N NE E NW, then S SW W SE
constexpr int RANK_STEP[8] = {1, 1, 0, 1, -1, -1, 0, -1};
constexpr int NORTH = 0, NORTH_EAST = 1, EAST = 2, NORTH_WEST = 3, SOUTH = 4, SOUTH_WEST = 5, WEST = 6,
              SOUTH_EAST = 7;

constexpr u64 FILE_A = 0x0101010101010101ull;
constexpr u64 FILE_H = FILE_A << 7;

struct Tables {
  u64 ray[8][64] = {};   // from the square (itself excluded) to the edge; rays 0-3 go up the index
  u64 rayByLeadingZeros[8][64] = {};   // ray[d][63 - z]: indexed by the bit scan's own result
  u64 knight[64] = {};
  u64 king[64] = {};
  u64 zone[2][64] = {};

  static constexpr bool Inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
  static constexpr u64 Bit(int file, int rank) { return Inside(file, rank) ? u64{1} << (8 * rank + file) : 0; }

  constexpr Tables() {
    constexpr int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; ++s) {
      const int file = s & 7, rank = s >> 3;
      for (int d = 0; d < 8; ++d) {
        for (int f = file + FILE_STEP[d], r = rank + RANK_STEP[d]; Inside(f, r); f += FILE_STEP[d], r += RANK_STEP[d])
          ray[d][s] |= Bit(f, r);
        rayByLeadingZeros[d][63 - s] = ray[d][s];
      }
      for (const auto& step : knightSteps) knight[s] |= Bit(file + step[0], rank + step[1]);
      for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
          if (df != 0 || dr != 0) king[s] |= Bit(file + df, rank + dr);
      zone[WHITE][s] = king[s] | Bit(file - 1, rank + 2) | Bit(file, rank + 2) | Bit(file + 1, rank + 2);
      zone[BLACK][s] = king[s] | Bit(file - 1, rank - 2) | Bit(file, rank - 2) | Bit(file + 1, rank - 2);
    }
  }
};

constexpr Tables tables;

// The sentinel bit stands for "no blocker": the ray from the last (or
// first) square is empty, so nothing is cut.
inline u64 Up(int d, int s, u64 occupied) {
  const u64 ray = tables.ray[d][s];
  return ray ^ tables.ray[d][__builtin_ctzll((ray & occupied) | (u64{1} << 63))];
}

inline u64 Down(int d, int s, u64 occupied) {
  const u64 ray = tables.ray[d][s];
  return ray ^ tables.rayByLeadingZeros[d][__builtin_clzll((ray & occupied) | 1)];
}

inline u64 BishopAttacks(int s, u64 occupied) {
  return Up(NORTH_EAST, s, occupied) | Up(NORTH_WEST, s, occupied) | Down(SOUTH_WEST, s, occupied) |
         Down(SOUTH_EAST, s, occupied);
}

inline u64 RookAttacks(int s, u64 occupied) {
  return Up(NORTH, s, occupied) | Up(EAST, s, occupied) | Down(SOUTH, s, occupied) | Down(WEST, s, occupied);
}

// The pawns of c from the pawn file masks (byte f: the ranks holding a pawn
// on file f), by the 8x8 bit transpose, with no walk of the pawn list.
inline u64 PawnSet(const cPosition& position, Colour c) {
  const u8* files = position.pawnFiles(c);
  u64 x = 0;
  for (int f = 0; f < 8; ++f) x |= u64{files[f]} << (8 * f);
  u64 t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

inline u64 PawnAttacks(Colour c, u64 pawns) {
  return c == WHITE ? ((pawns << 7) & ~FILE_H) | ((pawns << 9) & ~FILE_A)
                    : ((pawns >> 9) & ~FILE_H) | ((pawns >> 7) & ~FILE_A);
}

}  // namespace

u64 KingNeighbours(int s64) { return tables.king[s64]; }
u64 KingZone(Colour c, int s64) { return tables.zone[c][s64]; }

void BuildAttackMaps(const cPosition& position, AttackMaps& maps) {
  for (Colour c = WHITE; c <= BLACK; ++c) {
    const u64 pawns = PawnSet(position, c);
    u64 all = pawns;
    const Square king = position.KingSquare(c);
    if (king < 120) all |= SquareBit(king);
    int n = 0;
    for (PieceType t = KNIGHT; t <= QUEEN; ++t) {
      maps.first[c][t] = static_cast<u8>(n);
      for (Square s = position.next(ListHead(c * 8 + t)); s < 120; s = position.next(s)) {
        all |= SquareBit(s);
        if (n < MAX_LISTED_PIECES) maps.piece[c][n].square = s, maps.piece[c][n++].type = t;
      }
    }
    maps.first[c][KING] = static_cast<u8>(n);
    maps.pieces[c] = all;
    maps.pawns[c] = pawns;
  }

  const u64 occupied = maps.pieces[WHITE] | maps.pieces[BLACK];
  for (Colour c = WHITE; c <= BLACK; ++c) {
    u64 attacked = PawnAttacks(c, maps.pawns[c]);
    PieceAttacks* piece = maps.piece[c];
    const u8* first = maps.first[c];
    for (int i = first[KNIGHT]; i < first[BISHOP]; ++i) {
      piece[i].attacks = tables.knight[ToSquare64(piece[i].square)];
      attacked |= piece[i].attacks;
    }
    for (int i = first[BISHOP]; i < first[ROOK]; ++i) {
      piece[i].attacks = BishopAttacks(ToSquare64(piece[i].square), occupied);
      attacked |= piece[i].attacks;
    }
    for (int i = first[ROOK]; i < first[QUEEN]; ++i) {
      piece[i].attacks = RookAttacks(ToSquare64(piece[i].square), occupied);
      attacked |= piece[i].attacks;
    }
    for (int i = first[QUEEN]; i < first[KING]; ++i) {
      const int s = ToSquare64(piece[i].square);
      piece[i].attacks = BishopAttacks(s, occupied) | RookAttacks(s, occupied);
      attacked |= piece[i].attacks;
    }
    maps.attacked[c] = attacked;
  }
}
