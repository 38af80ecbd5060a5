// Outposts: squares no enemy pawn can ever chase a piece from, worth more
// when an own pawn supports the piece and no enemy piece can trade it off.
#include "eval/eval_terms.h"

namespace {

// By rank from the piece's own side (3rd to 6th) and file; elsewhere 0.
constexpr i32 knightOutpostTable[4][8] = {
    {0, 2, 8, 8, 8, 8, 2, 0}, {0, 8, 15, 20, 20, 15, 8, 0}, {0, 12, 22, 25, 25, 22, 12, 0}, {0, 4, 12, 15, 15, 12, 4, 0}};
constexpr i32 bishopOutpostTable[4][8] = {{4, 6, 6, 6, 6, 6, 6, 4},
                                          {8, 10, 12, 14, 14, 12, 10, 8},
                                          {10, 12, 14, 16, 16, 14, 12, 10},
                                          {4, 6, 8, 8, 8, 8, 6, 4}};
constexpr i32 rookOutpostTable[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {6, 6, 2, 2, 2, 2, 6, 6}, {10, 10, 4, 2, 2, 4, 10, 10}, {6, 6, 4, 4, 4, 4, 6, 6}};

i32 Base(const i32 (&table)[4][8], Square s, Colour c) {
  const Square seen = s ^ (c * 0x70);
  const int row = RankOf(seen) - 2;
  return row >= 0 && row < 4 ? table[row][FileOf(seen)] : 0;
}

bool Supported(const cPosition& position, Square s, Colour c) {
  const Square behind = s - pawnPush[c];
  const int ownPawn = c * 8 + PAWN;
  return position.board()[behind - 1] == ownPawn || position.board()[behind + 1] == ownPawn;
}

int SquareColour(Square s) { return (RankOf(s) + FileOf(s)) & 1; }

// Whether some minor piece of e can ever attack s.
bool MinorCanChallenge(const cPosition& position, Square s, Colour e) {
  const u32 knights = position.pieceCount[e][KNIGHT], bishops = position.pieceCount[e][BISHOP];
  if (knights > 0) return true;
  if (bishops > 1) return true;
  return bishops == 1 && SquareColour(position.next(ListHead(e * 8 + BISHOP))) == SquareColour(s);
}

i32 MinorOutpost(const cPosition& position, Square s, Colour c, i32 base, bool supported) {
  if (base == 0) return 0;
  i32 value = base + (supported ? base / 4 : 0);
  if (!MinorCanChallenge(position, s, c ^ 1)) value += base / 2 + (supported ? base : 0);
  return value;
}

}  // namespace

i32 KnightOutpost(const cPosition& position, Square s, Colour c) {
  const i32 base = Base(knightOutpostTable, s, c);
  return MinorOutpost(position, s, c, base, base != 0 && Supported(position, s, c));
}

i32 BishopOutpost(const cPosition& position, Square s, Colour c) {
  const i32 base = Base(bishopOutpostTable, s, c);
  // On a rook file the bishop never counts as supported.
  const bool edge = FileOf(s) == 0 || FileOf(s) == 7;
  return MinorOutpost(position, s, c, base, base != 0 && !edge && Supported(position, s, c));
}

i32 RookOutpost(const cPosition& position, Square s, Colour c) {
  const i32 base = Base(rookOutpostTable, s, c);
  if (base == 0) return 0;
  const Colour e = c ^ 1;
  const bool supported = Supported(position, s, c);
  i32 value = base + (supported ? base / 4 : 0);
  if (position.pieceCount[e][KNIGHT] + position.pieceCount[e][BISHOP] > 0) return value;
  if (position.pieceCount[e][ROOK] > 0) return value + base / 4 + (supported ? base / 2 : 0);
  return value + base / 2 + (supported ? base : 0);
}
