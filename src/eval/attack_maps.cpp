// Attack sets by rays: a slider's ray is cut at its first blocker, found by
// one bit scan (lowest bit on rays that go up the index, highest on rays
// that go down), with no loop over the squares. The tables a piece reads
// are indexed by its 0x88 square, which the piece lists give, so no square
// is converted on the way.
#include "eval/attack_maps.h"

namespace {

constexpr int FILE_STEP[8] = {0, 1, 1, -1, 0, -1, -1, 1};   // N NE E NW, then S SW W SE
constexpr int RANK_STEP[8] = {1, 1, 0, 1, -1, -1, 0, -1};
constexpr int NORTH = 0, NORTH_EAST = 1, EAST = 2, NORTH_WEST = 3, SOUTH = 4, SOUTH_WEST = 5, WEST = 6,
              SOUTH_EAST = 7;

constexpr u64 FILE_A = 0x0101010101010101ull;
constexpr u64 FILE_H = FILE_A << 7;

struct Tables {
  // From the square (itself excluded) to the edge; rays 0-3 go up the index.
  // ray[d][s64] for the blocker a bit scan finds, from[s][d] for a piece on
  // the 0x88 square s: the eight rays of a square share one cache line.
  u64 ray[8][64] = {};
  u64 from[128][8] = {};
  u64 knight[128] = {};
  u64 bit[128] = {};   // the square's own bit

  static constexpr bool Inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
  static constexpr u64 Bit(int file, int rank) { return Inside(file, rank) ? u64{1} << (8 * rank + file) : 0; }

  constexpr Tables() {
    constexpr int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; ++s) {
      const int file = s & 7, rank = s >> 3, s88 = 16 * rank + file;
      for (int d = 0; d < 8; ++d) {
        for (int f = file + FILE_STEP[d], r = rank + RANK_STEP[d]; Inside(f, r); f += FILE_STEP[d], r += RANK_STEP[d])
          ray[d][s] |= Bit(f, r);
        from[s88][d] = ray[d][s];
      }
      for (const auto& step : knightSteps) knight[s88] |= Bit(file + step[0], rank + step[1]);
      bit[s88] = Bit(file, rank);
    }
  }
};

constexpr Tables tables;

// The sentinel bit stands for "no blocker": the ray from the last (or
// first) square is empty, so nothing is cut.
template <int D>
inline u64 Up(const u64* from, u64 occupied) {
  const u64 ray = from[D];
  return ray ^ tables.ray[D][static_cast<unsigned>(__builtin_ctzll((ray & occupied) | (u64{1} << 63)))];
}

template <int D>
inline u64 Down(const u64* from, u64 occupied) {
  const u64 ray = from[D];
  // 63 ^ leading zeros is the highest bit's index: one reverse bit scan.
  return ray ^ tables.ray[D][static_cast<unsigned>(63 ^ __builtin_clzll((ray & occupied) | 1))];
}

inline u64 BishopAttacks(const u64* from, u64 occupied) {
  return Up<NORTH_EAST>(from, occupied) | Up<NORTH_WEST>(from, occupied) | Down<SOUTH_WEST>(from, occupied) |
         Down<SOUTH_EAST>(from, occupied);
}

inline u64 RookAttacks(const u64* from, u64 occupied) {
  return Up<NORTH>(from, occupied) | Up<EAST>(from, occupied) | Down<SOUTH>(from, occupied) |
         Down<WEST>(from, occupied);
}

inline u64 PawnAttacks(Colour c, u64 pawns) {
  return c == WHITE ? ((pawns << 7) & ~FILE_H) | ((pawns << 9) & ~FILE_A)
                    : ((pawns >> 9) & ~FILE_H) | ((pawns >> 7) & ~FILE_A);
}

template <PieceType T>
inline u64 KindAttacks(Square s, u64 occupied) {
  if constexpr (T == KNIGHT) return tables.knight[s];
  else if constexpr (T == BISHOP) return BishopAttacks(tables.from[s], occupied);
  else if constexpr (T == ROOK) return RookAttacks(tables.from[s], occupied);
  else return BishopAttacks(tables.from[s], occupied) | RookAttacks(tables.from[s], occupied);
}

// The knights, bishops, rooks or queens of c with their attack sets into the
// list from n on; returns the next free place. Their squares go into men,
// their attacks into attacked. A colour has at most 16 men (the position
// set-up refuses more, and moves never add one), so at most 15 are listed.
template <PieceType T>
inline int ListKind(const cPosition& position, Colour c, u64 occupied, PieceAttacks* piece, int n, u64& men,
                    u64& attacked) {
  for (Square s = position.next(ListHead(c * 8 + T)); s < 120; s = position.next(s)) {
    const u64 attacks = KindAttacks<T>(s, occupied);
    piece[n].attacks = attacks;
    piece[n].square = s;
    piece[n].type = T;
    men |= tables.bit[s];
    attacked |= attacks;
    ++n;
  }
  return n;
}

}  // namespace

void BuildAttackMaps(const cPosition& position, AttackMaps& maps) {
  const u64 occupied = position.occupied[WHITE] | position.occupied[BLACK];
  for (Colour c = WHITE; c <= BLACK; ++c) {
    PieceAttacks* piece = maps.piece[c];
    u8* first = maps.first[c];
    u64 attacked = 0;
    // The men that are neither pawns nor the king; the pawns are the rest.
    u64 men = tables.bit[position.KingSquare(c)];
    const int bishops = ListKind<KNIGHT>(position, c, occupied, piece, 0, men, attacked);
    const int rooks = ListKind<BISHOP>(position, c, occupied, piece, bishops, men, attacked);
    const int queens = ListKind<ROOK>(position, c, occupied, piece, rooks, men, attacked);
    const int end = ListKind<QUEEN>(position, c, occupied, piece, queens, men, attacked);
    first[KNIGHT] = 0;
    first[BISHOP] = static_cast<u8>(bishops);
    first[ROOK] = static_cast<u8>(rooks);
    first[QUEEN] = static_cast<u8>(queens);
    first[KING] = static_cast<u8>(end);
    const u64 pawns = position.occupied[c] & ~men;
    maps.pieces[c] = position.occupied[c];
    maps.pawns[c] = pawns;
    maps.attacked[c] = attacked | PawnAttacks(c, pawns);
  }
}
