// Endgame recognition by material totals and a few placements.
#include "eval/endgame.h"

#include <algorithm>
#include <cstdlib>

#include "eval/king_safety.h"
#include "eval/pawns.h"

namespace {

// Npm and IsPawnEnding count 256 for each pawn, so a side with material 1280 and two pawns has Npm
// 768.
constexpr i32 PAWN_VALUE = 256;

// Reads the position from the stronger side and the other one. First gives the head of a piece
// list, which is 120 or more when the list is empty; the loops and tests below check this with <
// 120.
struct Sides {
  const cPosition& position;
  Colour strong;
  Colour weak;

  i32 Material(Colour c) const { return position.material[c]; }
  i32 Npm(Colour c) const { return position.material[c] - PAWN_VALUE * Count(c, PAWN); }
  i32 Count(Colour c, PieceType t) const { return static_cast<i32>(position.pieceCount[c][t]); }
  Square First(Colour c, PieceType t) const { return position.next(ListHead(c * 8 + t)); }
  Square King(Colour c) const { return position.KingSquare(c); }
  // The rank of s counted from c's side, so a test like Rel(s, pawn) < Rel(s, king) means the pawn
  // is behind the king for either colour.
  int Rel(Colour c, Square s) const { return relativeRank[c][s]; }
};

// The parity of rank plus file: two squares share a colour exactly when their values match. For
// example, a1 and h8 both give 0.
int SquareColour(Square s) { return (RankOf(s) + FileOf(s)) & 1; }

// The promotion square of the rook file that holds all the strong side's pawns.
Square RookFileCorner(Colour strong, u8 strongFileFlags) {
  // Called only after AllOnOneRookFile, so the flags are 0xFE, which gives file 0, or 0x7F, which
  // gives file 7. The rank is 7 for White and 0 for Black.
  return MakeSquare(strongFileFlags == 0xFE ? 0 : 7, strong == WHITE ? 7 : 0);
}

// The weak king holds a rook-pawn ending: it stands in front of the
// foremost pawn next to its file, or already in the corner.
bool CornerHeld(const Sides& sides, Square corner) {
  const cPosition& position = sides.position;
  const Colour s = sides.strong;
  const Square weakKing = sides.King(sides.weak);
  const int strongPawn = s * 8 + PAWN;
  // Starts one step short of the corner and walks back until it meets a strong pawn or leaves the
  // board, so the pawn found is the foremost one.
  Square p = corner - pawnPush[s];
  while (OnBoard(p) && position.board()[p] != strongPawn) p -= pawnPush[s];
  // With White strong, a pawn on a5 and the black king on b7 give relative ranks 4 < 6 and a file
  // gap of 1, so the corner counts as held.
  if (OnBoard(p) && sides.Rel(s, p) < sides.Rel(s, weakKing) && std::abs(FileOf(p) - FileOf(weakKing)) <= 1)
    return true;
  // With no pawn found, or the king not in front of it, the king must stand on the corner or next
  // to it.
  return KingDistance(weakKing, corner) <= 1;
}

bool AllOnOneRookFile(u8 fileFlags) { return fileFlags == 0xFE || fileFlags == 0x7F; }

}  // namespace

bool IsPawnEnding(const cPosition& position) {
  for (Colour c = WHITE; c <= BLACK; ++c)
    if (position.material[c] != PAWN_VALUE * static_cast<i32>(position.pieceCount[c][PAWN])) return false;
  return true;
}

i32 RecogniseEndgame(const cPosition& position, i32 scale[2], const PawnHashEntry& entry) {
  // Equal material makes White the strong side.
  const Colour strong = position.material[BLACK] > position.material[WHITE] ? BLACK : WHITE;
  const Sides sides{position, strong, strong ^ 1};
  const Colour S = sides.strong, W = sides.weak;
  const u8* board = position.board();

  // A side reduced to its king cannot win.
  for (Colour c = WHITE; c <= BLACK; ++c)
    if (sides.Material(c) == 0) scale[c] = 0;

  // Against a bare king with 1280 or more in pieces the function returns here, before the
  // lone-minor and pawnless rules run.
  if (sides.Material(W) == 0 && sides.Npm(S) >= 1280) {
    if (sides.Material(S) == 1536) {
      // Two knights with material 1536 get scale 0 and no class.
      if (sides.Count(S, KNIGHT) == 2) {
        scale[S] = 0;
        return ENDING_NONE;
      }
      return sides.Count(S, KNIGHT) == 1 ? ENDING_BISHOP_KNIGHT : ENDING_MATING_MATERIAL;
    }
    return ENDING_MATING_MATERIAL;
  }

  // A lone minor piece cannot mate.
  for (Colour c = WHITE; c <= BLACK; ++c)
    if (sides.Count(c, PAWN) == 0 && sides.Material(c) == 768) scale[c] = 0;

  // These classes need exact totals on both sides, and the strong side's scale is left unchanged.
  const i32 mS = sides.Material(S), mW = sides.Material(W);
  if (mS == 2304 && mW == 1280) return ENDING_QUEEN_VS_ROOK;
  if (mS == 1280 && mW == 256) return ENDING_ROOK_VS_PAWN;
  if (mS == 1536 && mW == 1280) return ENDING_ROOK_MINOR_VS_ROOK;
  if (mS == 1280 && mW == 768) return sides.Count(W, KNIGHT) > 0 ? ENDING_ROOK_VS_KNIGHT : ENDING_ROOK_VS_BISHOP;

  const u8 strongFiles = entry.fileFlags[S];

  // Bishop and rook pawns whose promotion square the bishop does not cover.
  if (sides.Npm(S) == 768 && sides.Count(S, BISHOP) > 0 && AllOnOneRookFile(strongFiles)) {
    const Square corner = RookFileCorner(S, strongFiles);
    // A bishop of the other square colour from the corner never covers it, so a held corner is a
    // draw.
    if (SquareColour(sides.First(S, BISHOP)) != SquareColour(corner) && CornerHeld(sides, corner)) {
      scale[S] = 0;
      return ENDING_NONE;
    }
  }

  // Rook pawns alone against a bare king.
  if (mW == 0 && sides.Npm(S) == 0 && sides.Count(S, PAWN) >= 2 && AllOnOneRookFile(strongFiles) &&
      CornerHeld(sides, RookFileCorner(S, strongFiles))) {
    scale[S] = 0;
    return ENDING_NONE;
  }

  // Two pawns against one, no passer, the defending king in front of both.
  if (mS == 1792 && mW == 1536 && entry.passedSquares[S][0] == 0 && sides.Count(S, PAWN) >= 2) {
    const Square p1 = sides.First(S, PAWN);
    const Square p2 = position.next(p1);
    const Square weakKing = sides.King(W);
    const int m = std::max(sides.Rel(S, p1), sides.Rel(S, p2));
    if (std::abs(FileOf(p1) - FileOf(weakKing)) <= 1 && std::abs(FileOf(p2) - FileOf(weakKing)) <= 1 &&
        sides.Rel(S, weakKing) >= m) {
      // If the foremost pawn is on relative rank 4, the strong side keeps 70/128. With m of 6 or
      // more the scale stays unchanged, but the function still returns.
      if (m <= 2) scale[S] = 30;
      else if (m == 3) scale[S] = 40;
      else if (m == 4) scale[S] = 70;
      else if (m == 5) scale[S] = 128;
      return ENDING_NONE;
    }
  }

  // Queen against a rook fortress: a pawn on its second rank next to the
  // king, guarding the rook.
  if (mS == 2304 && sides.Count(S, QUEEN) == 1 && sides.Count(W, ROOK) > 0 && sides.Count(W, PAWN) > 0 &&
      sides.Rel(W, sides.King(W)) <= 1 && sides.Rel(W, sides.King(S)) >= 3) {
    const int weakRook = W * 8 + ROOK;
    for (Square p = sides.First(W, PAWN); p < 120; p = position.next(p)) {
      // Only a pawn on W's relative rank 1, next to its king and off the edge files, is
      // considered, so p + push ± 1 stays on the neighbouring files.
      if (sides.Rel(W, p) != 1 || KingDistance(p, sides.King(W)) != 1 || FileOf(p) == 0 || FileOf(p) == 7) continue;
      // A rook on a square the pawn guards is enough. The loop breaks, but the checks below still
      // run.
      if (board[p + pawnPush[W] - 1] == weakRook || board[p + pawnPush[W] + 1] == weakRook) {
        scale[S] = 0;
        break;
      }
    }
  }

  // Minor piece and pawn.
  if (mS == 1024) {
    const Square p = sides.First(S, PAWN);
    const Square weakKing = sides.King(W);
    if (p < 120 && mW >= 768 && sides.Count(S, BISHOP) > 0) {
      const Square bishop = sides.First(S, BISHOP);
      // The weak king blocks the pawn's file ahead of it and either stands on the other square
      // colour from the bishop or is no further up than relative rank 5.
      if (FileOf(weakKing) == FileOf(p) && sides.Rel(S, p) < sides.Rel(S, weakKing) &&
          (SquareColour(weakKing) != SquareColour(bishop) || sides.Rel(S, weakKing) <= 5)) {
        scale[S] = 0;
        return ENDING_NONE;
      }
    }
    if (p < 120 && mW == 768 && sides.Count(S, BISHOP) > 0 && sides.Count(W, BISHOP) > 0 &&
        SquareColour(sides.First(S, BISHOP)) != SquareColour(sides.First(W, BISHOP))) {
      // With opposite-coloured bishops, a pawn still on relative rank 4 or lower is a draw
      // outright.
      if (sides.Rel(S, p) <= 4) {
        scale[S] = 0;
        return ENDING_NONE;
      }
      const Square weakBishop = sides.First(W, BISHOP);
      // Each square ahead of the pawn is checked in turn. The weak king on it, or a W defence of
      // it while the weak bishop is three or more king steps from the pawn, ends in a draw.
      for (Square x = p + pawnPush[S]; OnBoard(x); x += pawnPush[S]) {
        if (x == weakKing || (IsSquareDefended(position, x, W) && KingDistance(weakBishop, p) >= 3)) {
          scale[S] = 0;
          return ENDING_NONE;
        }
      }
    }
  }

  // Pawnless endings with little to spare.
  if (sides.Count(S, PAWN) > 0 || scale[S] == 0 || mS - mW > 768) return ENDING_NONE;
  const bool weakHasPawns = sides.Count(W, PAWN) > 0;
  if (mS == mW) {
    scale[S] = 0;
    if (!weakHasPawns) scale[W] = 0;
  } else if (mS == 2048 && sides.Count(W, ROOK) > 0) {
    // In 2048 against a rook, the strong side gets 32 with a bishop and 8 otherwise, and the weak
    // side gets 0 even if it has pawns.
    scale[S] = sides.Count(S, BISHOP) > 0 ? 32 : 8;
    scale[W] = 0;
  } else {
    scale[S] = 64;
    if (!weakHasPawns) scale[W] = 0;
  }
  return ENDING_NONE;
}

void ScaleFactorsOfFewMen(const cPosition& position, const PawnHashEntry& entry, i32 scale[2]) {
  const i32 total = position.material[WHITE] + position.material[BLACK];
  // A lone pawn against a bare king is left to the normal terms.
  if (total == PAWN_VALUE) return;
  // A recognised class returns here, so the cap of 48 below is skipped for winning material.
  if (total <= 4352 && RecogniseEndgame(position, scale, entry) != ENDING_NONE) return;
  for (Colour c = WHITE; c <= BLACK; ++c) {
    const i32 npm = position.material[c] - PAWN_VALUE * static_cast<i32>(position.pieceCount[c][PAWN]);
    const i32 otherNpm = position.material[c ^ 1] - PAWN_VALUE * static_cast<i32>(position.pieceCount[c ^ 1][PAWN]);
    // The min keeps any lower value set by the recogniser. For example, 32 from rook and bishop
    // against rook stays 32.
    if (position.pieceCount[c][PAWN] == 0 && position.material[c] <= 3328 && npm - otherNpm <= 768)
      scale[c] = std::min(scale[c], 48);
  }
}
