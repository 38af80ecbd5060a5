// Positions for probing, built straight from a list of men (no FEN needed):
// the board, the piece lists in their fixed order, the counts and the side.
#pragma once
#include <cstring>
#include <initializer_list>
#include <vector>

#include "board/position.h"

namespace tbtest {

struct Man {
  int code;      // PieceCode
  int square;    // Square64
};

inline cPosition MakeTestPosition(const std::vector<Man>& men, Colour sideToMove) {
  cPosition position;
  std::memset(&position, 0, sizeof position);
  std::memset(position.squares, OFF_BOARD, sizeof position.squares);
  for (int s64 = 0; s64 < 64; ++s64) position.board()[FromSquare64(s64)] = EMPTY_SQUARE;
  static const PieceType chainOrder[6] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
  for (Colour colour = WHITE; colour <= BLACK; ++colour) {
    int previous = -1;
    auto link = [&](int node) {
      if (previous >= 0) {
        position.pieceLinks[previous].next = static_cast<u8>(node);
        position.pieceLinks[node].prev = static_cast<u8>(previous);
      }
      previous = node;
    };
    for (PieceType type : chainOrder) {
      const int code = MakePieceCode(colour, type);
      link(ListHead(code));
      for (const Man& man : men) {
        if (man.code != code) continue;
        const Square square = FromSquare64(man.square);
        position.board()[square] = static_cast<u8>(code);
        link(square);
        if (type != KING) ++position.pieceCount[colour][type];
      }
    }
    link(LIST_END);
  }
  position.sideToMove = static_cast<u32>(sideToMove);
  position.opponent = static_cast<u32>(sideToMove ^ 1);
  position.lastMove = MOVE_NONE;
  return position;
}

// The same position with colours exchanged and ranks mirrored.
inline std::vector<Man> ColourFlipped(const std::vector<Man>& men) {
  std::vector<Man> flipped;
  for (const Man& man : men) flipped.push_back({man.code ^ 8, man.square ^ 56});
  return flipped;
}

}  // namespace tbtest
