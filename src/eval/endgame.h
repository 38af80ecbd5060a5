// Endgame recognition: scale factors for the side that cannot or can hardly
// win, and the classes of endings the stronger side can win.
#pragma once
#include "board/position.h"

struct PawnHashEntry;

// Ending classes RecogniseEndgame reports (0: none).
enum EndingClass : i32 {
  ENDING_NONE = 0,
  ENDING_MATING_MATERIAL = 1,      // mating material against a bare king
  ENDING_ROOK_VS_BISHOP = 3,       // total 1280 against 768, no knight
  ENDING_ROOK_VS_KNIGHT = 4,       // total 1280 against 768 with a knight
  ENDING_ROOK_VS_PAWN = 5,         // total 1280 against 256
  ENDING_BISHOP_KNIGHT = 6,        // bishop and knight against a bare king
  ENDING_ROOK_MINOR_VS_ROOK = 7,   // total 1536 against 1280
  ENDING_QUEEN_VS_ROOK = 8         // total 2304 against 1280
};

// Lowers scale[colour] (in 1/128) where the material says the colour cannot
// or can hardly win; returns a nonzero class when the stronger side has the
// material to win.
i32 RecogniseEndgame(const cPosition& position, i32 scale[2], const PawnHashEntry& entry);

// ScaleFactors where it can change something: little material, or a side
// without pawns.
void ScaleFactorsOfFewMen(const cPosition& position, const PawnHashEntry& entry, i32 scale[2]);

// Both scale factors of a position (128 each on entry): the recogniser for
// low material, then the pawnless rule, which caps a side without pawns
// and little material to spare at 48. Inline: with much material and pawns
// on both sides, as in most evaluations, neither rule applies.
inline void ScaleFactors(const cPosition& position, const PawnHashEntry& entry, i32 scale[2]) {
  constexpr i32 RECOGNISED_TOTAL = 4352;   // the recogniser's material bound
  if (position.material[WHITE] + position.material[BLACK] > RECOGNISED_TOTAL &&
      position.pieceCount[WHITE][PAWN] != 0 && position.pieceCount[BLACK][PAWN] != 0)
    return;
  ScaleFactorsOfFewMen(position, entry, scale);
}

// Only kings and pawns on the board.
bool IsPawnEnding(const cPosition& position);
