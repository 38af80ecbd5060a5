// King shelter, king attack and the tables that let the attack walk only
// the rays that can reach the king's zone.
#include "eval/king_safety.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct DirectionStep {
  i32 step;
  u32 rest;
};

// [colour of the king][128 + square - king square]
u8 kingZone[2][256];
// [piece code][set of direction indices]: the lowest direction and the rest
DirectionStep directionWalk[15][256];
// [attacker code][128 + attacker square - king square]: the directions that
// can reach the zone of the other colour's king from that offset
u8 zoneReach[15][256];

constexpr int zoneOffsets[11] = {-17, -16, -15, -1, 1, 15, 16, 17, 31, 32, 33};

// [colour][board byte]: own pawn 4, knight 1, bishop 2; bytes up to OFF_BOARD.
constexpr i32 shelterPieceWeight[2][33] = {
    {0, 4, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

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

constexpr u32 FLAG_PAWN = 1, FLAG_KNIGHT = 2, FLAG_BISHOP = 4, FLAG_ROOK = 8, FLAG_QUEEN = 16;

inline int Offset(Square x, Square k) { return 128 + x - k; }

int DirectionCount(int code) {
  int n = 0;
  while (n < 16 && pieceDirections[code][n] != 0) ++n;
  return n;
}

// Counts, for one square on a ray or jump, its part in the attack.
struct AttackCount {
  const cPosition& position;
  Colour defender;
  Square king;
  int adjacent = 0;
  int undefended = 0;

  bool Visit(Square x) {
    if (KingDistance(x, king) == 1) {
      ++adjacent;
      if (!IsSquareDefended(position, x, defender)) ++undefended;
    }
    return kingZone[defender][Offset(x, king)] != 0;
  }
  int Undefended(Square x) const { return IsSquareDefended(position, x, defender) ? 0 : 1; }
};

}  // namespace

void InitKingSafety() {
  std::memset(kingZone, 0, sizeof kingZone);
  for (int z : zoneOffsets) {
    kingZone[WHITE][128 + z] = 1;
    kingZone[BLACK][128 - z] = 1;
  }

  for (int code = 0; code < 15; ++code) {
    directionWalk[code][0] = {0, 0};
    for (u32 v = 1; v < 256; ++v) {
      const int j = __builtin_ctz(v);
      directionWalk[code][v] = {pieceDirections[code][j], v ^ (1u << j)};
    }
  }

  std::memset(zoneReach, 0, sizeof zoneReach);
  for (Square k = 0; k < 120; ++k) {
    if (!OnBoard(k)) continue;
    for (Colour a = WHITE; a <= BLACK; ++a) {
      const Colour defender = a ^ 1;
      for (Square s = 0; s < 120; ++s) {
        if (!OnBoard(s) || s == k) continue;
        for (PieceType t = PAWN; t <= QUEEN; ++t) {
          const int code = a * 8 + t;
          const bool slider = sliderKind[code] != 0;
          const int directions = DirectionCount(code);
          for (int j = 0; j < directions; ++j) {
            const int step = pieceDirections[code][j];
            for (Square x = s + step; OnBoard(x); x += step) {
              if (kingZone[defender][Offset(x, k)]) {
                zoneReach[code][Offset(s, k)] |= static_cast<u8>(1u << j);
                break;
              }
              if (!slider) break;
            }
          }
        }
      }
    }
  }
}

i32 KingShelter(const cPosition& position, Colour c, Square k) {
  const u8* board = position.board();
  const i32* weight = shelterPieceWeight[c];
  const Square f1 = k + pawnPush[c], f2 = k + 2 * pawnPush[c];
  return weight[board[f1 - 1]] + weight[board[f1]] + weight[board[f1 + 1]] + weight[board[f2 - 1]] / 2 +
         weight[board[f2]] / 2 + weight[board[f2 + 1]] / 2;
}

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

i32 KingAttack(const cPosition& position, Colour c, i32 shelter, u8 openFiles) {
  const Colour e = c ^ 1;
  if (position.pieceCount[e][QUEEN] == 0) return 0;
  const u8* board = position.board();
  const Square king = position.KingSquare(c);
  AttackCount count{position, c, king};
  int attackers = 0;
  u32 flags = 0;

  constexpr struct {
    PieceType type;
    u32 flag;
  } sliders[3] = {{QUEEN, FLAG_QUEEN}, {ROOK, FLAG_ROOK}, {BISHOP, FLAG_BISHOP}};
  for (const auto& kind : sliders) {
    const int code = e * 8 + kind.type;
    for (Square s = position.next(ListHead(code)); s < 120; s = position.next(s)) {
      bool hit = false;
      for (u32 v = zoneReach[code][Offset(s, king)]; v != 0;) {
        const DirectionStep& walk = directionWalk[code][v];
        v = walk.rest;
        for (Square x = s + walk.step; OnBoard(x); x += walk.step) {
          hit |= count.Visit(x);
          if (board[x] != EMPTY_SQUARE) break;
        }
      }
      if (hit) {
        ++attackers;
        flags |= kind.flag;
      } else if (kind.type != BISHOP && ((openFiles >> FileOf(s)) & 1) && std::abs(FileOf(s) - FileOf(king)) <= 1) {
        // A heavy piece on a half-open file next to the king counts even
        // before its way is clear.
        ++attackers;
        flags |= kind.flag;
      }
    }
  }

  const int knight = e * 8 + KNIGHT;
  for (Square s = position.next(ListHead(knight)); s < 120; s = position.next(s)) {
    bool hit = false;
    for (u32 v = zoneReach[knight][Offset(s, king)]; v != 0;) {
      const DirectionStep& walk = directionWalk[knight][v];
      v = walk.rest;
      if (OnBoard(s + walk.step)) hit |= count.Visit(s + walk.step);
    }
    if (hit) {
      ++attackers;
      flags |= FLAG_KNIGHT;
    }
  }

  // Enemy pawns close in front of the king only add to an attack that
  // already touches the squares around it.
  if (count.adjacent > 0) {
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
