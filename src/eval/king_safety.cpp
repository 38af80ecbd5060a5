// King shelter and king attack, the attack read from the evaluation's
// attack maps.
#include "eval/king_safety.h"

#include <algorithm>
#include <cstdlib>

#include "eval/attack_maps.h"

namespace {

// By rank and file seen from the king's own side.
constexpr u8 kingSquareDanger[8][8] = {
    {2, 0, 2, 5, 5, 2, 0, 2},         {2, 2, 4, 8, 8, 4, 2, 2},         {7, 10, 12, 12, 12, 12, 10, 7},
    {15, 15, 15, 15, 15, 15, 15, 15}, {15, 15, 15, 15, 15, 15, 15, 15}, {15, 15, 15, 15, 15, 15, 15, 15},
    {15, 15, 15, 15, 15, 15, 15, 15}, {0, 0, 0, 0, 0, 0, 0, 0}};

constexpr int MAX_DANGER = 99;

struct DangerScale {
  i32 value[MAX_DANGER + 1];
  constexpr DangerScale() : value{0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 8, 10, 13, 16, 20, 25, 30, 36, 42, 48, 55, 62, 70, 80} {
    for (int i = 24; i <= MAX_DANGER; ++i) value[i] = 90 + 10 * (std::min(i, 80) - 24);
  }
};
constexpr DangerScale kingDangerScale;

// [attacker kinds: queen 16, rook 8, bishop 4, knight 2, pawn 1][attackers, at most 7]
constexpr u8 kingAttackWeight[32][8] = {
    {0, 2, 6, 9, 10, 11, 11, 11},  {0, 0, 0, 0, 0, 0, 0, 0},      {0, 0, 2, 4, 4, 4, 4, 4},
    {0, 0, 0, 0, 0, 0, 0, 0},      {0, 0, 2, 4, 4, 4, 4, 4},      {0, 0, 0, 0, 0, 0, 0, 0},
    {2, 2, 2, 4, 4, 4, 4, 4},      {3, 3, 3, 3, 3, 3, 3, 3},      {0, 0, 5, 5, 6, 7, 7, 7},
    {2, 2, 2, 2, 2, 2, 2, 2},      {5, 5, 5, 5, 5, 5, 5, 5},      {5, 5, 5, 5, 5, 5, 5, 5},
    {5, 5, 5, 5, 5, 5, 5, 5},      {5, 5, 5, 5, 5, 5, 5, 5},      {5, 5, 5, 5, 5, 5, 5, 5},
    {5, 5, 5, 5, 5, 5, 5, 5},      {2, 2, 6, 9, 10, 11, 11, 11},  {3, 3, 3, 3, 3, 3, 3, 3},
    {5, 5, 5, 8, 10, 10, 10, 10},  {7, 7, 7, 7, 7, 7, 7, 7},      {5, 5, 5, 8, 10, 10, 10, 10},
    {7, 7, 7, 7, 7, 7, 7, 7},      {8, 8, 8, 8, 10, 10, 10, 10},  {8, 8, 8, 8, 8, 8, 8, 8},
    {6, 6, 6, 9, 10, 11, 11, 11},  {7, 7, 7, 7, 7, 7, 7, 7},      {9, 9, 9, 9, 10, 11, 11, 11},
    {9, 9, 9, 9, 9, 9, 9, 9},      {9, 9, 9, 9, 10, 11, 11, 11},  {9, 9, 9, 9, 9, 9, 9, 9},
    {10, 10, 10, 10, 10, 11, 11, 11}, {10, 10, 10, 10, 10, 10, 10, 10}};

// By the king's 0x88 square: the squares next to it, and its zone: those
// and the three squares two ranks in front of it, for each colour; and the
// squares where an enemy pawn adds to the attack (one and two ranks in front,
// and up to two files aside on the second rank).
struct KingSquareSets {
  u64 around[128] = {};
  u64 zone[2][128] = {};
  u64 pawnNear[2][128] = {};

  static constexpr u64 Bit(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? u64{1} << (8 * rank + file) : 0;
  }

  constexpr KingSquareSets() {
    for (int s = 0; s < 64; ++s) {
      const int file = s & 7, rank = s >> 3, s88 = 16 * rank + file;
      for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
          if (df != 0 || dr != 0) around[s88] |= Bit(file + df, rank + dr);
      for (Colour c = WHITE; c <= BLACK; ++c) {
        const int forward = c == WHITE ? 1 : -1, two = rank + 2 * forward;
        zone[c][s88] = around[s88] | Bit(file - 1, two) | Bit(file, two) | Bit(file + 1, two);
        pawnNear[c][s88] = Bit(file, rank + forward);
        for (int df = -2; df <= 2; ++df) pawnNear[c][s88] |= Bit(file + df, two);
      }
    }
  }
};
constexpr KingSquareSets kingSquareSets;

constexpr u32 FLAG_PAWN = 1, FLAG_KNIGHT = 2, FLAG_BISHOP = 4, FLAG_ROOK = 8, FLAG_QUEEN = 16;
constexpr u32 kindFlag[KING] = {0, FLAG_PAWN, FLAG_KNIGHT, FLAG_BISHOP, FLAG_ROOK, FLAG_QUEEN};

// The attacked squares next to the king, counted once for each attacker.
struct AttackCount {
  const cPosition& position;
  const AttackMaps& maps;
  Colour defender;
  int adjacent;
  int undefended;

  // Off the board only the exact steps of the full test count.
  int Undefended(Square x) const {
    if (OnBoard(x)) return (maps.attacked[defender] & SquareBit(x)) ? 0 : 1;
    return IsSquareDefended(position, x, defender) ? 0 : 1;
  }
};

}  // namespace

void InitKingSafety() {}

bool IsSquareDefended(const cPosition& position, Square x, Colour c) {
  const u8* board = position.board();
  const int pawn = c * 8 + PAWN;
  if (board[x - pieceDirections[pawn][0]] == pawn || board[x - pieceDirections[pawn][1]] == pawn) return true;

  for (Square n = position.next(ListHead(c * 8 + KNIGHT)); n < 120; n = position.next(n)) {
    const int difference = n - x;
    if (difference >= -127 && difference <= 127 && (AttackInfo(n, x).kinds & attackBit[c * 8 + KNIGHT])) return true;
  }
  for (PieceType t = BISHOP; t <= QUEEN; ++t) {
    const int code = c * 8 + t;
    for (Square b = position.next(ListHead(code)); b < 120; b = position.next(b)) {
      const int difference = b - x;
      if (difference < -127 || difference > 127) continue;
      const AttackEntry& entry = AttackInfo(b, x);
      if ((entry.kinds & attackBit[code]) == 0) continue;
      Square y = b + entry.step;
      while (y != x && board[y] == EMPTY_SQUARE) y += entry.step;
      if (y == x) return true;
    }
  }
  return false;
}

namespace {

[[gnu::always_inline]] inline i32 KingAttackBody(const cPosition& position, Colour c, i32 shelter, u8 openFiles,
                                                const AttackMaps& maps) {
  const Colour e = c ^ 1;
  if (position.pieceCount[e][QUEEN] == 0) return 0;
  const u8* board = position.board();
  const Square king = position.KingSquare(c);
  const u64 zone = kingSquareSets.zone[c][king];
  const u64 around = kingSquareSets.around[king];
  const u64 aroundUndefended = around & ~maps.attacked[c];
  int attackers = 0, adjacent = 0, undefended = 0;
  u32 flags = 0;

  const PieceAttacks* piece = maps.piece[e];
  const int end = maps.first[e][KING];
  for (int i = maps.first[e][KNIGHT]; i < end; ++i) {
    const u64 attacks = piece[i].attacks;
    if (attacks & zone) {
      // Every square next to the king the piece hits, and those of them no
      // man of the king's side defends.
      adjacent += PopCount(attacks & around);
      undefended += PopCount(attacks & aroundUndefended);
      ++attackers;
      flags |= kindFlag[piece[i].type];
    }
  }
  // A heavy piece on a half-open file next to the king counts even before
  // its way is clear.
  if (const u32 openNearKing = openFiles & ((7u << FileOf(king)) >> 1)) {
    for (int i = maps.first[e][ROOK]; i < end; ++i) {
      if ((piece[i].attacks & zone) == 0 && ((openNearKing >> FileOf(piece[i].square)) & 1)) {
        ++attackers;
        flags |= kindFlag[piece[i].type];
      }
    }
  }
  AttackCount count{position, maps, c, adjacent, undefended};

  // Enemy pawns close in front of the king only add to an attack that
  // already touches the squares around it.
  if (count.adjacent > 0 && (maps.pawns[e] & kingSquareSets.pawnNear[c][king]) != 0) {
    const int pawn = e * 8 + PAWN;
    const int f = pawnPush[c];
    if (board[king + f] == pawn) {
      flags |= FLAG_PAWN;
      count.adjacent += 2;
      count.undefended += count.Undefended(king - 1) + count.Undefended(king + 1);
    }
    if (board[king + 2 * f] == pawn) {
      flags |= FLAG_PAWN;
      count.adjacent += 2;
      count.undefended += count.Undefended(king + f - 1) + count.Undefended(king + f + 1);
    }
    for (int side : {-1, 1}) {
      if (board[king + 2 * f + side] == pawn) {
        flags |= FLAG_PAWN;
        count.adjacent += 1;
        count.undefended += count.Undefended(king + f);
      }
    }
    for (int side : {-1, 1}) {
      if (board[king + 2 * f + 2 * side] == pawn) {
        flags |= FLAG_PAWN;
        count.adjacent += 1;
        count.undefended += count.Undefended(king + f + side);
      }
    }
  }

  const Square seen = king ^ (c * 0x70);
  int index = kingSquareDanger[RankOf(seen)][FileOf(seen)] + 2 * kingAttackWeight[flags][std::min(attackers, 7)] +
              3 * (count.adjacent + count.undefended) - shelter / 2;
  index = std::clamp(index, 0, MAX_DANGER);
  const i32 npm = position.material[e] - 256 * static_cast<i32>(position.pieceCount[e][PAWN]);
  return -(npm * kingDangerScale.value[index] / 4096);
}

WITH_POPCOUNT i32 KingAttackWithPopcount(const cPosition& position, Colour c, i32 shelter, u8 openFiles,
                                         const AttackMaps& maps) {
  return KingAttackBody(position, c, shelter, openFiles, maps);
}

// Apart, so that the choice between the two is a test and a jump.
[[gnu::noinline]] i32 KingAttackPortable(const cPosition& position, Colour c, i32 shelter, u8 openFiles,
                                         const AttackMaps& maps) {
  return KingAttackBody(position, c, shelter, openFiles, maps);
}

}  // namespace

i32 KingAttack(const cPosition& position, Colour c, i32 shelter, u8 openFiles, const AttackMaps& maps) {
  if (HAVE_POPCOUNT) return KingAttackWithPopcount(position, c, shelter, openFiles, maps);
  return KingAttackPortable(position, c, shelter, openFiles, maps);
}
