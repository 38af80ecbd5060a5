// Passed pawns judged against the pieces on the board, unstoppable pawns in
// pawn endings, and the kings' nearness to pawns.
#include <algorithm>
#include <cstdlib>

#include "board/exchange.h"
#include "eval/eval_terms.h"

namespace {

constexpr i32 passedPawnBonus[8] = {0, 30, 30, 60, 100, 160, 256, 0};

// Indexed by 119 + the king's offset from the pawn, seen from the pawn's
// side (positive ranks: the king is in front of the pawn).
struct ProximityTable {
  i32 value[239] = {};
  constexpr ProximityTable() {
    constexpr i32 rows[8][7] = {{2, 7, 10, 10, 10, 7, 2},    {7, 14, 22, 22, 22, 14, 7}, {10, 22, 33, 35, 33, 22, 10},
                                {10, 25, 40, 40, 40, 25, 10}, {8, 20, 30, 0, 30, 20, 8},  {5, 13, 22, 25, 22, 13, 5},
                                {0, 5, 10, 15, 10, 5, 0},     {0, 0, 5, 8, 5, 0, 0}};
    for (int row = 0; row < 8; ++row)
      for (int file = -3; file <= 3; ++file) value[119 + (4 - row) * 16 + file] = rows[row][file + 3];
  }
};
constexpr ProximityTable kingPawnProximity;

inline i32 Proximity(int offset) { return kingPawnProximity.value[119 + offset]; }

// The king's offset from a pawn of colour pawnColour, seen from the pawn's side.
inline int KingOffset(Square king, Square pawn, Colour pawnColour) {
  return pawnColour == WHITE ? king - pawn : pawn - king;
}

inline bool IsMinorOrKing(int code, Colour e) {
  return code == e * 8 + KING || code == e * 8 + BISHOP || code == e * 8 + KNIGHT;
}

// The pawn's step to the empty square in front loses nothing in the
// exchange. With no enemy man hitting that square, not even a rook
// behind the pawn through it, nothing can be lost and the exchange is not
// played out.
bool SafeStep(const cPosition& position, const AttackMaps& maps, Square p, Square front, Square behind, Colour e) {
  const bool contested = (maps.attacked[e] & SquareBit(front)) != 0 ||
                         KingDistance(position.KingSquare(e), front) == 1 ||
                         position.board()[behind] == e * 8 + ROOK || position.board()[behind] == e * 8 + QUEEN;
  return !contested || EvaluateExchange(position, p, front) == 0;
}

i32 Npm(const cPosition& position, Colour c) {
  return position.material[c] - 256 * static_cast<i32>(position.pieceCount[c][PAWN]);
}

}  // namespace

void AllPawnsKingProximity(const cPosition& position, ColourTerms& terms) {
  const Square white = position.KingSquare(WHITE), black = position.KingSquare(BLACK);
  i32 sum[2] = {0, 0};
  // One walk of each pawn list serves both kings.
  for (Colour pc = WHITE; pc <= BLACK; ++pc)
    for (Square p = position.next(ListHead(pc * 8 + PAWN)); p < 120; p = position.next(p)) {
      sum[WHITE] += Proximity(KingOffset(white, p, pc));
      sum[BLACK] += Proximity(KingOffset(black, p, pc));
    }
  terms.kingProximity[WHITE] = sum[WHITE] / 2;
  terms.kingProximity[BLACK] = sum[BLACK] / 2;
}

void EvaluatePassedPawns(const cPosition& position, Colour c, const PawnHashEntry& entry, const AttackMaps& maps,
                         ColourTerms& terms) {
  if (entry.passedSquares[c][0] == 0) return;   // most positions: no passed pawn, nothing to judge
  const u8* board = position.board();
  const Colour e = c ^ 1;
  const int push = pawnPush[c];
  const int ownPawn = c * 8 + PAWN;
  const Square enemyKing = position.KingSquare(e);
  const bool enemyHasQueen = position.pieceCount[e][QUEEN] > 0;
  const bool loneKnight = !enemyHasQueen && position.pieceCount[e][ROOK] == 0 &&
                          position.pieceCount[e][BISHOP] == 0 && position.pieceCount[e][KNIGHT] == 1;
  const bool enemyPawnsOnly = Npm(position, e) == 0;
  const bool toMove = static_cast<Colour>(position.sideToMove) == c;

  for (int n = 0; n < 8 && entry.passedSquares[c][n] != 0; ++n) {
    const Square p = entry.passedSquares[c][n];
    const int r = relativeRank[c][p];
    const i32 b = passedPawnBonus[r];
    const Square front = p + push;
    const int blocker = board[front];
    i32 bonus = b;

    Square behind = p - push;
    while (board[behind] == EMPTY_SQUARE) behind -= push;

    if (blocker != EMPTY_SQUARE && ColourOf(blocker) == e) {
      bonus /= 2;
    } else if (r >= 5 && blocker == EMPTY_SQUARE && !enemyHasQueen && SafeStep(position, maps, p, front, behind, e)) {
      if (r == 6) bonus += toMove ? 200 : 100;
      else bonus += toMove ? 40 : 16;
    }

    if (board[p - 1] == ownPawn || board[p + 1] == ownPawn) {
      bonus += b;
    } else {
      for (Square x : {p - push - 1, p - push + 1}) {
        if (board[x] != ownPawn) continue;
        // A defender on the support square's file can break the chain.
        bonus += (IsMinorOrKing(blocker, e) || IsMinorOrKing(board[x + push], e)) ? b / 2 : b;
      }
    }

    if (std::abs(FileOf(enemyKing) - FileOf(p)) <= 1 && (RankOf(enemyKing) - RankOf(p)) * push >= 0) bonus -= b / 4;

    if (board[behind] == c * 8 + ROOK) bonus += b / 4;
    else if (board[behind] == e * 8 + ROOK) bonus -= b / 4;

    if (loneKnight && (FileOf(p) == 0 || FileOf(p) == 7)) bonus += bonus / 2;

    terms.passed[c] += bonus;

    if (enemyPawnsOnly) {
      const Square promotion = MakeSquare(FileOf(p), c == WHITE ? 7 : 0);
      int t = KingDistance(p, promotion) - KingDistance(enemyKing, promotion) + (toMove ? 0 : 1);
      if (t < 0) {
        int moves = 7 - r;
        for (Square x = front; OnBoard(x); x += push) {
          if (board[x] != EMPTY_SQUARE) ++t, ++moves;
        }
        if (t < 0) {
          terms.unstoppableCount[c] += 1;
          terms.unstoppableMoves[c] = std::min(terms.unstoppableMoves[c], moves);
        }
      }
    }

    for (Colour k = WHITE; k <= BLACK; ++k)
      terms.kingProximity[k] += 2 * Proximity(KingOffset(position.KingSquare(k), p, c));
  }
}
