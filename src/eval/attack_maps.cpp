// Attack sets by rays: a slider's ray is cut at its first blocker, found by
// one bit scan (lowest bit on rays that go up the index, highest on rays
// that go down), with no loop over the squares.
#include "eval/attack_maps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int FILE_STEP[8] = {0, 1, 1, -1, 0, -1, -1, 1};   // N NE E NW, then S SW W SE
constexpr int RANK_STEP[8] = {1, 1, 0, 1, -1, -1, 0, -1};
constexpr int NORTH = 0, NORTH_EAST = 1, EAST = 2, NORTH_WEST = 3, SOUTH = 4, SOUTH_WEST = 5, WEST = 6,
              SOUTH_EAST = 7;

constexpr u64 FILE_A = 0x0101010101010101ull;
constexpr u64 FILE_H = FILE_A << 7;

struct Tables {
  u64 ray[8][64] = {};   // from the square (itself excluded) to the edge; rays 0-3 go up the index
  u64 knight[64] = {};

  static constexpr bool Inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
  static constexpr u64 Bit(int file, int rank) { return Inside(file, rank) ? u64{1} << (8 * rank + file) : 0; }

  constexpr Tables() {
    constexpr int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; ++s) {
      const int file = s & 7, rank = s >> 3;
      for (int d = 0; d < 8; ++d) {
        for (int f = file + FILE_STEP[d], r = rank + RANK_STEP[d]; Inside(f, r); f += FILE_STEP[d], r += RANK_STEP[d])
          ray[d][s] |= Bit(f, r);
      }
      for (const auto& step : knightSteps) knight[s] |= Bit(file + step[0], rank + step[1]);
    }
  }
};

constexpr Tables tables;

// The sentinel bit stands for "no blocker": the ray from the last (or
// first) square is empty, so nothing is cut.
inline u64 Up(int d, int s, u64 occupied) {
  const u64 ray = tables.ray[d][s];
  return ray ^ tables.ray[d][static_cast<unsigned>(__builtin_ctzll((ray & occupied) | (u64{1} << 63)))];
}

inline u64 Down(int d, int s, u64 occupied) {
  const u64 ray = tables.ray[d][s];
  // 63 ^ leading zeros is the highest bit's index: one reverse bit scan.
  return ray ^ tables.ray[d][static_cast<unsigned>(63 ^ __builtin_clzll((ray & occupied) | 1))];
}

inline u64 BishopAttacks(int s, u64 occupied) {
  return Up(NORTH_EAST, s, occupied) | Up(NORTH_WEST, s, occupied) | Down(SOUTH_WEST, s, occupied) |
         Down(SOUTH_EAST, s, occupied);
}

inline u64 RookAttacks(int s, u64 occupied) {
  return Up(NORTH, s, occupied) | Up(EAST, s, occupied) | Down(SOUTH, s, occupied) | Down(WEST, s, occupied);
}

// The men and the pawns of each colour. On the board a white man is a byte
// of 1 to 6, a black one of 9 to 14 (bit 3 set) and an empty square is 16
// (bit 4 set); with SSE2 two ranks are read at a time, a bit of each byte
// moved to its sign bit and gathered.
inline void ReadMen(const cPosition& position, u64 men[2], u64 pawns[2]) {
#if defined(__SSE2__)
  const u8* board = position.board();
  const __m128i whitePawn = _mm_set1_epi8(WHITE_PAWN), blackPawn = _mm_set1_epi8(BLACK_PAWN);
  u64 empty = 0, black = 0, whitePawns = 0, blackPawns = 0;
  for (int r = 0; r < 8; r += 2) {
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(board + 16 * r));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(board + 16 * r + 16));
    const __m128i ranks = _mm_unpacklo_epi64(low, high);
    const int shift = 8 * r;
    empty |= u64{static_cast<u16>(_mm_movemask_epi8(_mm_slli_epi64(ranks, 3)))} << shift;
    black |= u64{static_cast<u16>(_mm_movemask_epi8(_mm_slli_epi64(ranks, 4)))} << shift;
    whitePawns |= u64{static_cast<u16>(_mm_movemask_epi8(_mm_cmpeq_epi8(ranks, whitePawn)))} << shift;
    blackPawns |= u64{static_cast<u16>(_mm_movemask_epi8(_mm_cmpeq_epi8(ranks, blackPawn)))} << shift;
  }
  men[WHITE] = ~(empty | black);
  men[BLACK] = black;
  pawns[WHITE] = whitePawns;
  pawns[BLACK] = blackPawns;
#else
  for (Colour c = WHITE; c <= BLACK; ++c) {
    u64 set = 0;
    for (int node = ListHead(c * 8 + KING); node != ListHead(c * 8 + PAWN); node = position.next(node))
      if (node < 120) set |= SquareBit(node);
    u64 pawnSet = 0;
    for (Square s = position.next(ListHead(c * 8 + PAWN)); s < 120; s = position.next(s)) pawnSet |= SquareBit(s);
    men[c] = set | pawnSet;
    pawns[c] = pawnSet;
  }
#endif
}

inline u64 PawnAttacks(Colour c, u64 pawns) {
  return c == WHITE ? ((pawns << 7) & ~FILE_H) | ((pawns << 9) & ~FILE_A)
                    : ((pawns >> 9) & ~FILE_H) | ((pawns >> 7) & ~FILE_A);
}

template <PieceType T>
inline u64 KindAttacks(int s, u64 occupied) {
  if constexpr (T == KNIGHT) return tables.knight[s];
  else if constexpr (T == BISHOP) return BishopAttacks(s, occupied);
  else if constexpr (T == ROOK) return RookAttacks(s, occupied);
  else return BishopAttacks(s, occupied) | RookAttacks(s, occupied);
}

// The knights, bishops, rooks or queens of c with their attack sets into the
// list from n on; returns the next free place.
template <PieceType T>
inline int ListKind(const cPosition& position, Colour c, u64 occupied, PieceAttacks* piece, int n, u64& attacked) {
  for (Square s = position.next(ListHead(c * 8 + T)); s < 120; s = position.next(s)) {
    if (n == MAX_LISTED_PIECES) break;
    const u64 attacks = KindAttacks<T>(ToSquare64(s), occupied);
    piece[n].attacks = attacks;
    piece[n].square = s;
    piece[n].type = T;
    attacked |= attacks;
    ++n;
  }
  return n;
}

}  // namespace


void BuildAttackMaps(const cPosition& position, AttackMaps& maps) {
  ReadMen(position, maps.pieces, maps.pawns);
  const u64 occupied = maps.pieces[WHITE] | maps.pieces[BLACK];
  for (Colour c = WHITE; c <= BLACK; ++c) {
    PieceAttacks* piece = maps.piece[c];
    u8* first = maps.first[c];
    u64 attacked = PawnAttacks(c, maps.pawns[c]);
    const int bishops = ListKind<KNIGHT>(position, c, occupied, piece, 0, attacked);
    const int rooks = ListKind<BISHOP>(position, c, occupied, piece, bishops, attacked);
    const int queens = ListKind<ROOK>(position, c, occupied, piece, rooks, attacked);
    const int end = ListKind<QUEEN>(position, c, occupied, piece, queens, attacked);
    first[KNIGHT] = 0;
    first[BISHOP] = static_cast<u8>(bishops);
    first[ROOK] = static_cast<u8>(rooks);
    first[QUEEN] = static_cast<u8>(queens);
    first[KING] = static_cast<u8>(end);
    maps.attacked[c] = attacked;
  }
}
