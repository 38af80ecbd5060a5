// The per-colour sums one evaluation gathers, and the term functions that
// fill them (pieces, passed pawns, king proximity).
#pragma once
#include "board/position.h"
#include "eval/attack_maps.h"
#include "eval/pawns.h"

struct ColourTerms {
  i32 pieceMiddle[2];
  i32 pieceEnd[2];
  i32 pieceBoth[2];
  i32 middleMobility[2];
  i32 endMobility[2];
  i32 undeveloped[2];
  i32 development[2];
  i32 seventhCount[2];
  i32 lowMobilityCount[2];
  i32 bishopSquares[2];   // bit 1: a bishop on a dark square, bit 2: on a light one
  i32 passed[2];
  i32 kingProximity[2];
  i32 unstoppableCount[2];
  i32 unstoppableMoves[2];
  i32 kingSafety[2];
  i32 shelterAtKing[2];
  i32 shelterKingSide[2];
  i32 shelterQueenSide[2];
  i32 storm[2];
  i32 space[2];
};

constexpr i32 NO_UNSTOPPABLE_MOVES = 9;

// Knights, bishops, rooks and queens of c: mobility, outposts, blocked
// centre pawns, trapped pieces, development. Sets c's piece, mobility,
// count and development fields.
void EvaluatePieces(const cPosition& position, Colour c, const PawnHashEntry& entry, const AttackMaps& maps,
                    ColourTerms& terms);
// Seventh rank, low mobility, bishop pair and material imbalance of c, added
// to c's piece fields that EvaluatePieces set.
void EvaluatePieceBalance(const cPosition& position, Colour c, const PawnHashEntry& entry, ColourTerms& terms);
// Both passes for both colours in one call (what the evaluation uses).
void EvaluateAllPieces(const cPosition& position, const PawnHashEntry& entry, const AttackMaps& maps,
                       ColourTerms& terms);

// No enemy pawn on a neighbouring file can ever come level with s.
inline bool IsOutpostSquare(const cPosition& position, Square s, Colour c) {
  const u8* enemy = position.pawnFiles(c ^ 1);
  const int file = FileOf(s);
  return (ranksAheadMask[c][RankOf(s)] & (enemy[file - 1] | enemy[file + 1])) == 0;
}
i32 KnightOutpost(const cPosition& position, Square s, Colour c);
i32 BishopOutpost(const cPosition& position, Square s, Colour c);
i32 RookOutpost(const cPosition& position, Square s, Colour c);

// Both kings' nearness to all pawns (only when piece material is low).
void AllPawnsKingProximity(const cPosition& position, ColourTerms& terms);
// c's passed pawns, in the entry's order.
void EvaluatePassedPawns(const cPosition& position, Colour c, const PawnHashEntry& entry, const AttackMaps& maps,
                         ColourTerms& terms);
// The unstoppable-pawn bonus and the final king proximity, after both
// colours. Inline: it runs at every evaluation.
inline void FinishPassedPawns(ColourTerms& terms) {
  const bool white = terms.unstoppableCount[WHITE] > 0, black = terms.unstoppableCount[BLACK] > 0;
  if (white != black) {
    const Colour c = white ? WHITE : BLACK;
    terms.passed[c] += (20 - terms.unstoppableMoves[c]) * 64;
  }
  for (i32& x : terms.kingProximity) x -= x / 4;
}
