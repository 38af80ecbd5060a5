// Move generators. The order in which each one writes its moves is part of
// the engine's behaviour: it decides among equally ordered moves.
#include "board/movegen.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "board/reach.h"
#include "board/square_sets.h"

namespace {

constexpr PieceType promotionOrder[4] = {QUEEN, ROOK, BISHOP, KNIGHT};

inline MoveEntry* Add(MoveEntry* list, Square from, Square to, PieceType piece, PieceType captured = 0,
                      PieceType promotion = 0, u32 flags = 0) {
  list->move = MakeMoveCode(from, to, piece, captured, promotion, flags);
  return list + 1;
}

inline MoveEntry* AddPromotions(MoveEntry* list, Square from, Square to, PieceType captured) {
  for (PieceType p : promotionOrder) list = Add(list, from, to, PAWN, captured, p);
  return list;
}

// Captures of the squares in `targets`, highest square first.
inline MoveEntry* AddTargetsDescending(const u8* board, MoveEntry* list, Square from, PieceType piece,
                                       SquareSet targets) {
  while (targets != 0) {
    const int b = 63 - std::countl_zero(targets);
    targets ^= SquareSet{1} << b;
    const Square to = FromSquare64(b);
    list = Add(list, from, to, piece, TypeOf(board[to]));
  }
  return list;
}

// Captures of the squares in `targets`, lowest square first.
inline MoveEntry* AddTargetsAscending(const u8* board, MoveEntry* list, MoveCode base, SquareSet targets) {
  while (targets != 0) {
    const int b = std::countr_zero(targets);
    targets &= targets - 1;
    const Square to = FromSquare64(b);
    list->move = base | static_cast<MoveCode>(to) | static_cast<MoveCode>(TypeOf(board[to])) << 20;
    ++list;
  }
  return list;
}

// Moves to the squares of `targets` (empty or enemy), in either order.
inline MoveEntry* AddMovesAscending(const u8* board, MoveEntry* list, MoveCode base, SquareSet targets) {
  return AddTargetsAscending(board, list, base, targets);
}

inline MoveEntry* AddMovesDescending(const u8* board, MoveEntry* list, MoveCode base, SquareSet targets) {
  while (targets != 0) {
    const int b = 63 - std::countl_zero(targets);
    targets ^= SquareSet{1} << b;
    const Square to = FromSquare64(b);
    list->move = base | static_cast<MoveCode>(to) | static_cast<MoveCode>(TypeOf(board[to])) << 20;
    ++list;
  }
  return list;
}

// A slider's moves along rays R...: each ray's squares outward up to the
// first man, that one when it is an enemy.
template <int... R>
inline MoveEntry* AddRayMoves(const u8* board, MoveEntry* list, MoveCode base, int s64, SquareSet occupied,
                              SquareSet open) {
  (
      [&] {
        const SquareSet ray = rays[R][s64];
        const SquareSet hit = ray & occupied;
        SquareSet reach = ray;
        if (hit != 0) reach ^= rays[R][rayStep[R] > 0 ? std::countr_zero(hit) : 63 - std::countl_zero(hit)];
        if constexpr (rayStep[R] > 0)
          list = AddMovesAscending(board, list, base, reach & open);
        else
          list = AddMovesDescending(board, list, base, reach & open);
      }(),
      ...);
  return list;
}

// The capture along ray R, when the first man on it is an enemy.
template <int R>
inline MoveEntry* AddRayCapture(const u8* board, MoveEntry* list, Square from, int from64, PieceType piece,
                                SquareSet occupied, SquareSet enemies) {
  const SquareSet line = occupied & rays[R][from64];
  if ((line & enemies) == 0) return list;
  const int b = rayStep[R] > 0 ? std::countr_zero(line) : 63 - std::countl_zero(line);
  if (((enemies >> b) & 1) == 0) return list;
  const Square to = FromSquare64(b);
  return Add(list, from, to, piece, TypeOf(board[to]));
}

// The diagonal rays, then the straight ones, each in the order of the
// piece's steps.
inline MoveEntry* AddDiagonalCaptures(const u8* board, MoveEntry* list, Square from, int from64, PieceType piece,
                                      SquareSet occupied, SquareSet enemies) {
  list = AddRayCapture<0>(board, list, from, from64, piece, occupied, enemies);
  list = AddRayCapture<2>(board, list, from, from64, piece, occupied, enemies);
  list = AddRayCapture<5>(board, list, from, from64, piece, occupied, enemies);
  return AddRayCapture<7>(board, list, from, from64, piece, occupied, enemies);
}

inline MoveEntry* AddStraightCaptures(const u8* board, MoveEntry* list, Square from, int from64, PieceType piece,
                                      SquareSet occupied, SquareSet enemies) {
  list = AddRayCapture<1>(board, list, from, from64, piece, occupied, enemies);
  list = AddRayCapture<3>(board, list, from, from64, piece, occupied, enemies);
  list = AddRayCapture<4>(board, list, from, from64, piece, occupied, enemies);
  return AddRayCapture<6>(board, list, from, from64, piece, occupied, enemies);
}

// White's leaper steps run toward lower squares, black's toward higher ones.
inline MoveEntry* AddTargets(MoveEntry* list, MoveCode base, Colour side, SquareSet targets) {
  if (side == WHITE) {
    while (targets != 0) {
      const int b = 63 - std::countl_zero(targets);
      targets ^= SquareSet{1} << b;
      list->move = base | static_cast<MoveCode>(FromSquare64(b));
      ++list;
    }
  } else {
    while (targets != 0) {
      const int b = std::countr_zero(targets);
      targets &= targets - 1;
      list->move = base | static_cast<MoveCode>(FromSquare64(b));
      ++list;
    }
  }
  return list;
}

// Ray R out of the enemy king: adds the squares up to the first man (that
// one included) to `line`, and that man to `discoverers` when it is an own
// man with an own slider of the line's kind next behind it.
template <int R>
inline void ScanKingRay(const u8* board, SquareSet occupied, SquareSet own, int king64, int queen, int slider,
                        SquareSet& line, SquareSet& discoverers) {
  const SquareSet ray = rays[R][king64];
  SquareSet hit = ray & occupied;
  if (hit == 0) {
    line |= ray;
    return;
  }
  const int b = rayStep[R] > 0 ? std::countr_zero(hit) : 63 - std::countl_zero(hit);
  line |= ray ^ rays[R][b];
  if (((own >> b) & 1) == 0) return;
  hit &= rays[R][b];
  if (hit == 0) return;
  const int c = rayStep[R] > 0 ? std::countr_zero(hit) : 63 - std::countl_zero(hit);
  const int code = board[FromSquare64(c)];
  if (code == queen || code == slider) discoverers |= SquareSet{1} << b;
}

// The squares of rays R... from s64 up to the first man (that one
// included), for the rays that meet `zone`.
template <int... R>
inline SquareSet RaysReach(int s64, SquareSet occupied, SquareSet zone) {
  SquareSet reach = 0;
  (
      [&] {
        const SquareSet ray = rays[R][s64];
        if ((ray & zone) == 0) return;
        const SquareSet hit = ray & occupied;
        if (hit == 0) {
          reach |= ray;
          return;
        }
        const int b = rayStep[R] > 0 ? std::countr_zero(hit) : 63 - std::countl_zero(hit);
        reach |= ray ^ rays[R][b];
      }(),
      ...);
  return reach;
}

// The empty squares of ray R from s64 (outward, up to the first man) that
// are in `wanted`.
template <int R>
inline MoveEntry* AddRayTargets(MoveEntry* list, MoveCode base, int s64, SquareSet occupied, SquareSet wanted) {
  const SquareSet ray = rays[R][s64];
  SquareSet hits = ray & wanted;
  if (hits == 0) return list;
  const SquareSet blockers = ray & occupied;
  if constexpr (rayStep[R] > 0) {
    if (blockers != 0) hits &= (blockers & (0 - blockers)) - 1;
    while (hits != 0) {
      const int b = std::countr_zero(hits);
      hits &= hits - 1;
      list->move = base | static_cast<MoveCode>(FromSquare64(b));
      ++list;
    }
  } else {
    if (blockers != 0) hits &= ~rays[R][63 - std::countl_zero(blockers)];
    while (hits != 0) {
      const int b = 63 - std::countl_zero(hits);
      hits ^= SquareSet{1} << b;
      list->move = base | static_cast<MoveCode>(FromSquare64(b));
      ++list;
    }
  }
  return list;
}

// A slider's quiet checks along rays R...: the squares of `checks`, and on
// a ray off `lineStep` (a discovering man's line, 0 for none) every empty one.
template <int... R>
inline MoveEntry* AddRayQuiets(MoveEntry* list, MoveCode base, int s64, SquareSet occupied, SquareSet checks,
                               SquareSet empty, int lineStep) {
  const SquareSet across = lineStep != 0 ? empty : checks;
  ((list = AddRayTargets<R>(list, base, s64, occupied, std::abs(rayStep[R]) == lineStep ? checks : across)), ...);
  return list;
}

// The squares of `zone` that men of `colour` attack over `occupied`.
SquareSet AttacksNear(const cPosition& position, Colour colour, SquareSet zone, SquareSet occupied) {
  const int base = colour * 8;
  SquareSet attacked = kingTargets[ToSquare64(position.KingSquare(colour))];
  for (int s = position.next(ListHead(base + PAWN)); s < 120; s = position.next(s))
    attacked |= pawnTargets[colour][s];
  for (int s = position.next(ListHead(base + KNIGHT)); s < 120; s = position.next(s))
    attacked |= knightTargets[ToSquare64(s)];
  for (int s = position.next(ListHead(base + BISHOP)); s < 120; s = position.next(s))
    attacked |= RaysReach<0, 2, 5, 7>(ToSquare64(s), occupied, zone);
  for (int s = position.next(ListHead(base + ROOK)); s < 120; s = position.next(s))
    attacked |= RaysReach<1, 3, 4, 6>(ToSquare64(s), occupied, zone);
  for (int s = position.next(ListHead(base + QUEEN)); s < 120; s = position.next(s))
    attacked |= RaysReach<0, 1, 2, 3, 4, 5, 6, 7>(ToSquare64(s), occupied, zone);
  return attacked & zone;
}

// A square an evasion reaches and the line of its step (-1 for a knight's).
struct Hit {
  int to64;
  int line;
};

// The first square of `targets` along each ray R... from s64 that nothing
// stands before, in the order of the rays.
template <int... R>
inline int FindRayHits(Hit* found, int s64, SquareSet occupied, SquareSet targets) {
  int count = 0;
  (
      [&] {
        const SquareSet ray = rays[R][s64];
        if ((ray & targets) == 0) return;
        const SquareSet blockers = ray & occupied & ~targets;
        SquareSet hits = ray & targets;
        if constexpr (rayStep[R] > 0) {
          const int b = std::countr_zero(hits);
          if ((blockers & ((SquareSet{1} << b) - 1)) == 0) found[count++] = {b, rayStep[R]};
        } else {
          const int b = 63 - std::countl_zero(hits);
          if ((blockers & ~rays[R][b] & ~(SquareSet{1} << b)) == 0) found[count++] = {b, -rayStep[R]};
        }
      }(),
      ...);
  return count;
}

// The squares `steps` pawn pushes of `side` behind those of `set`.
inline SquareSet PushedBack(Colour side, SquareSet set, int steps) {
  return side == WHITE ? set >> (8 * steps) : set << (8 * steps);
}

// Does a pawn of `side` stand on a square of `set`?
inline bool HasPawnOn(const u8* board, SquareSet set, Colour side) {
  for (; set != 0; set &= set - 1)
    if (board[FromSquare64(std::countr_zero(set))] == side * 8 + PAWN) return true;
  return false;
}

// The rank a double push of `side` lands on.
inline SquareSet DoublePushRank(Colour side) { return side == WHITE ? SquareSet{0xFF} << 24 : SquareSet{0xFF} << 32; }

inline bool IsEnemy(int code, Colour opp) { return ColourOf(code) == opp; }

MoveEntry* AddEnPassant(const cPosition& position, MoveEntry* list, bool onlySafe) {
  Square ep = static_cast<Square>(position.epSquare);
  if (ep == 0) return list;
  Colour side = static_cast<Colour>(position.sideToMove);
  const u8* board = position.board();
  int ownPawn = side * 8 + PAWN;
  // The enemy pawn's capture steps, taken from the target, lead to our pawns.
  for (const i32* d = pieceDirections[(side ^ 1) * 8 + PAWN]; *d != 0; ++d) {
    Square from = ep + *d;
    if (board[from] != ownPawn) continue;
    MoveCode move = MakeMoveCode(from, ep, PAWN, PAWN, 0, MOVE_EN_PASSANT);
    if (onlySafe && !EnPassantKeepsKingSafe(position, move)) continue;
    list->move = move;
    ++list;
  }
  return list;
}

// May the king go from `king` to `kingTarget` and the rook from `rook` to
// `rookTarget`? Only the two castling men may stand in the way, and no
// square of the king's path (its ends included) may be attacked.
bool CastlingPathFree(const cPosition& position, Square king, Square rook, Square kingTarget, Square rookTarget) {
  const u8* board = position.board();
  Square kingLow = std::min(king, kingTarget), kingHigh = std::max(king, kingTarget);
  for (Square s = kingLow; s <= kingHigh; ++s)
    if (board[s] != EMPTY_SQUARE && s != king && s != rook) return false;
  for (Square s = std::min(rook, rookTarget); s <= std::max(rook, rookTarget); ++s)
    if (s != king && s != rook && board[s] != EMPTY_SQUARE) return false;
  // The attack tests last: they cost the most.
  Colour opp = static_cast<Colour>(position.opponent);
  for (Square s = kingLow; s <= kingHigh; ++s)
    if (IsSquareAttacked(position, s, opp)) return false;
  return true;
}

}  // namespace

MoveEntry* GenerateMoves(const cPosition& position, MoveEntry* list) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  int push = pawnPush[side];

  const SquareSet enemies = position.occupied[opp];
  const SquareSet occupied = enemies | position.occupied[side];
  const SquareSet open = ~position.occupied[side];   // empty or enemy
  const SquareSet* pawnTargetsOf = pawnTargets[side].data();
  const int seventh = side == WHITE ? 0x60 : 0x10;

  for (int n = position.next(ListHead(side * 8 + KING)); n != LIST_END; n = position.next(n)) {
    if (n >= 120) continue;
    Square s = n;
    int code = board[s];
    const MoveCode base = MakeMoveCode(s, 0, TypeOf(code));
    // White's steps run toward lower squares, black's toward higher ones,
    // and a slider's squares outward along each step.
    switch (code) {
      case WHITE_PAWN:
      case BLACK_PAWN: {
        const SquareSet targets = pawnTargetsOf[s] & enemies;
        if ((s & 0x70) != seventh) {
          if (board[s + push] == EMPTY_SQUARE) {
            list = Add(list, s, s + push, PAWN);
            if (relativeRank[side][s] == 1 && board[s + 2 * push] == EMPTY_SQUARE)
              list = Add(list, s, s + 2 * push, PAWN);
          }
          list = side == WHITE ? AddMovesAscending(board, list, base, targets)
                               : AddMovesDescending(board, list, base, targets);
        } else {
          if (board[s + push] == EMPTY_SQUARE) list = AddPromotions(list, s, s + push, 0);
          for (const i32* d = pieceDirections[code]; *d != 0; ++d) {
            Square t = s + *d;
            if ((targets >> ToSquare64(t)) & 1) list = AddPromotions(list, s, t, TypeOf(board[t]));
          }
        }
        break;
      }
      case WHITE_KNIGHT:
        list = AddMovesDescending(board, list, base, knightTargets[ToSquare64(s)] & open);
        break;
      case BLACK_KNIGHT:
        list = AddMovesAscending(board, list, base, knightTargets[ToSquare64(s)] & open);
        break;
      case WHITE_KING:
        list = AddMovesDescending(board, list, base, kingTargets[ToSquare64(s)] & open);
        break;
      case BLACK_KING:
        list = AddMovesAscending(board, list, base, kingTargets[ToSquare64(s)] & open);
        break;
      case WHITE_BISHOP:
        list = AddRayMoves<0, 2, 5, 7>(board, list, base, ToSquare64(s), occupied, open);
        break;
      case BLACK_BISHOP:
        list = AddRayMoves<7, 5, 2, 0>(board, list, base, ToSquare64(s), occupied, open);
        break;
      case WHITE_ROOK:
        list = AddRayMoves<1, 3, 4, 6>(board, list, base, ToSquare64(s), occupied, open);
        break;
      case BLACK_ROOK:
        list = AddRayMoves<6, 4, 3, 1>(board, list, base, ToSquare64(s), occupied, open);
        break;
      case WHITE_QUEEN:
        list = AddRayMoves<0, 1, 2, 3, 4, 5, 6, 7>(board, list, base, ToSquare64(s), occupied, open);
        break;
      default:
        list = AddRayMoves<7, 6, 5, 4, 3, 2, 1, 0>(board, list, base, ToSquare64(s), occupied, open);
        break;
    }
  }

  list = AddEnPassant(position, list, false);
  if (position.checkerCount != 0) return list;

  Square base = side * 112;
  Square king = base + kingHomeFile;
  if ((position.castlingLost & (1u << (2 * side))) == 0 &&
      CastlingPathFree(position, king, base + kingRookHomeFile, base + 6, base + 5))
    list = Add(list, king, base + 6, KING, 0, 0, MOVE_CASTLING);
  if ((position.castlingLost & (2u << (2 * side))) == 0 &&
      CastlingPathFree(position, king, base + queenRookHomeFile, base + 2, base + 3)) {
    // With the rook on b1 an enemy rook or queen on a1 would see the king
    // on c1 once the rook has left.
    int corner = board[base];
    bool cornerAttacker = queenRookHomeFile == 1 && (corner == opp * 8 + ROOK || corner == opp * 8 + QUEEN);
    if (!cornerAttacker) list = Add(list, king, base + 2, KING, 0, 0, MOVE_CASTLING);
  }
  return list;
}

MoveEntry* GenerateCaptures(const cPosition& position, MoveEntry* list) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  int push = pawnPush[side];

  const SquareSet enemies = position.occupied[opp];
  // A pawn's two captures run from the lower square to the higher for
  // either colour; from the seventh rank both promote.
  const int seventh = side == WHITE ? 0x60 : 0x10;
  const SquareSet* pawnTargetsOf = pawnTargets[side].data();
  // The squares a pawn would take from or promote from: the list is walked
  // only when an own pawn stands on one.
  constexpr SquareSet fileA = 0x0101010101010101, fileH = fileA << 7;
  const SquareSet pawnFrom = side == WHITE
                                 ? ((enemies & ~fileH) >> 7) | ((enemies & ~fileA) >> 9) | (SquareSet{0xFF} << 48)
                                 : ((enemies & ~fileA) << 7) | ((enemies & ~fileH) << 9) | (SquareSet{0xFF} << 8);
  const bool pawnsTake = HasPawnOn(board, pawnFrom & position.occupied[side], side);
  const int firstPawn = pawnsTake ? position.next(ListHead(side * 8 + PAWN)) : LIST_END;
  for (int s = firstPawn; s < 120; s = position.next(s)) {
    const SquareSet targets = pawnTargetsOf[s] & enemies;
    if ((s & 0x70) != seventh) {
      list = AddTargetsAscending(board, list, MakeMoveCode(s, 0, PAWN), targets);
    } else {
      if (board[s + push] == EMPTY_SQUARE) list = Add(list, s, s + push, PAWN, 0, QUEEN);
      list = AddTargetsAscending(board, list, MakeMoveCode(s, 0, PAWN, 0, QUEEN), targets);
    }
  }
  const SquareSet occupied = enemies | position.occupied[side];
  // Knight and king targets from the highest square down: the order of
  // their descending steps.
  for (int s = position.next(ListHead(side * 8 + KNIGHT)); s < 120; s = position.next(s))
    list = AddTargetsDescending(board, list, s, KNIGHT, knightTargets[ToSquare64(s)] & enemies);
  for (int s = position.next(ListHead(side * 8 + BISHOP)); s < 120; s = position.next(s))
    list = AddDiagonalCaptures(board, list, s, ToSquare64(s), BISHOP, occupied, enemies);
  for (int s = position.next(ListHead(side * 8 + ROOK)); s < 120; s = position.next(s))
    list = AddStraightCaptures(board, list, s, ToSquare64(s), ROOK, occupied, enemies);
  // The queen's diagonal steps first, then its straight ones.
  for (int s = position.next(ListHead(side * 8 + QUEEN)); s < 120; s = position.next(s)) {
    list = AddDiagonalCaptures(board, list, s, ToSquare64(s), QUEEN, occupied, enemies);
    list = AddStraightCaptures(board, list, s, ToSquare64(s), QUEEN, occupied, enemies);
  }
  Square king = position.KingSquare(side);
  list = AddTargetsDescending(board, list, king, KING, kingTargets[ToSquare64(king)] & enemies);

  return AddEnPassant(position, list, false);
}

MoveEntry* GenerateEvasions(const cPosition& position, MoveEntry* list) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  int push = pawnPush[side];
  Square king = position.KingSquare(side);
  const int king64 = ToSquare64(king);
  const SquareSet own = position.occupied[side];
  const SquareSet occupied = own | position.occupied[opp];

  // The king steps as if lifted off the board, so that it cannot retreat
  // along the checking line; its steps run from the highest square down.
  SquareSet steps = kingTargets[king64] & ~own;
  if (steps != 0) steps &= ~AttacksNear(position, opp, steps, occupied ^ (SquareSet{1} << king64));
  while (steps != 0) {
    const int b = 63 - std::countl_zero(steps);
    steps ^= SquareSet{1} << b;
    const Square t = FromSquare64(b);
    list = Add(list, king, t, KING, TypeOf(board[t]));
  }
  if (position.checkerCount != 1) return list;

  Square checker = static_cast<Square>(position.checkers[0]);
  const int checker64 = ToSquare64(checker);
  // The squares between the checker and the king, and those and the checker.
  SquareSet between = 0;
  if (sliderKind[board[checker]] != 0) {
    const int r = rayOfStep[AttackInfo(checker, king).step + 17];
    between = rays[r][checker64] ^ rays[r][king64] ^ (SquareSet{1} << king64);
  }
  const SquareSet targets = between | (SquareSet{1} << checker64);
  // The pawns that may take the checker or push onto the line between.
  const SquareSet pawnMayHit = pawnTargets[opp][checker] | PushedBack(side, between, 1) |
                               PushedBack(side, between & DoublePushRank(side), 2);

  for (int p = position.next(king); p != LIST_END; p = position.next(p)) {
    if (p >= 120) {
      // The pawns close the chain: none of them helps when no own pawn
      // stands where one could.
      if (p == ListHead(side * 8 + PAWN) && !HasPawnOn(board, pawnMayHit & own, side)) break;
      continue;
    }
    const int p64 = ToSquare64(p);
    int code = board[p];
    PieceType type = TypeOf(code);

    if (type == PAWN) {
      if (((pawnMayHit >> p64) & 1) == 0) continue;
      int rank = relativeRank[side][p];
      bool single = false, dual = false;
      if (between != 0) {
        single = ((between >> ToSquare64(p + push)) & 1) != 0;
        dual = rank == 1 && board[p + push] == EMPTY_SQUARE && ((between >> ToSquare64(p + 2 * push)) & 1) != 0;
      }
      int captureStep = checker - p;
      bool capture = captureStep == push - 1 || captureStep == push + 1;
      if (!single && !dual && !capture) continue;
      int pin = std::abs(LineBehind(position, p, king, opp));   // the pin of an own piece
      if (pin == 0 || pin == std::abs(push)) {
        if (rank >= 6) {
          if (single) list = AddPromotions(list, p, p + push, 0);
        } else {
          if (single) list = Add(list, p, p + push, PAWN);
          if (dual) list = Add(list, p, p + 2 * push, PAWN);
        }
      }
      if (capture && (pin == 0 || pin == std::abs(captureStep))) {
        if (relativeRank[side][checker] == 7)
          list = AddPromotions(list, p, checker, TypeOf(board[checker]));
        else
          list = Add(list, p, checker, PAWN, TypeOf(board[checker]));
      }
      continue;
    }

    // The squares reached, in the order of the piece's steps, each with
    // the line of its step.
    Hit found[8];
    int foundCount = 0;
    switch (code) {
      case WHITE_KNIGHT:
      case BLACK_KNIGHT: {
        SquareSet hits = knightTargets[p64] & targets;
        while (hits != 0) {
          const int b = side == WHITE ? 63 - std::countl_zero(hits) : std::countr_zero(hits);
          hits ^= SquareSet{1} << b;
          found[foundCount++] = {b, -1};
        }
        break;
      }
      case WHITE_BISHOP:
        if (diagonalLines[p64] & targets) foundCount = FindRayHits<0, 2, 5, 7>(found, p64, occupied, targets);
        break;
      case BLACK_BISHOP:
        if (diagonalLines[p64] & targets) foundCount = FindRayHits<7, 5, 2, 0>(found, p64, occupied, targets);
        break;
      case WHITE_ROOK:
        if (straightLines[p64] & targets) foundCount = FindRayHits<1, 3, 4, 6>(found, p64, occupied, targets);
        break;
      case BLACK_ROOK:
        if (straightLines[p64] & targets) foundCount = FindRayHits<6, 4, 3, 1>(found, p64, occupied, targets);
        break;
      case WHITE_QUEEN:
        if (queenLines[p64] & targets)
          foundCount = FindRayHits<0, 1, 2, 3, 4, 5, 6, 7>(found, p64, occupied, targets);
        break;
      case BLACK_QUEEN:
        if (queenLines[p64] & targets)
          foundCount = FindRayHits<7, 6, 5, 4, 3, 2, 1, 0>(found, p64, occupied, targets);
        break;
      default:
        break;
    }
    if (foundCount == 0) continue;
    int pin = std::abs(LineBehind(position, p, king, opp));   // the pin of an own piece
    for (int i = 0; i < foundCount; ++i) {
      if (pin != 0 && found[i].line != pin) continue;
      const Square to = FromSquare64(found[i].to64);
      list = Add(list, p, to, type, TypeOf(board[to]));
    }
  }
  return AddEnPassant(position, list, true);
}

MoveEntry* GenerateQuietChecks(const cPosition& position, MoveEntry* list) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  int push = pawnPush[side];
  Square enemyKing = position.KingSquare(side ^ 1);
  const int king64 = ToSquare64(enemyKing);
  const SquareSet own = position.occupied[side];
  const SquareSet occupied = own | position.occupied[side ^ 1];
  const SquareSet empty = ~occupied;

  // The lines out of the enemy king up to the first man, and the own men
  // that stand alone between it and an own slider.
  SquareSet diagonal = 0, straight = 0, discoverers = 0;
  const int queen = side * 8 + QUEEN, bishop = side * 8 + BISHOP, rook = side * 8 + ROOK;
  ScanKingRay<0>(board, occupied, own, king64, queen, bishop, diagonal, discoverers);
  ScanKingRay<2>(board, occupied, own, king64, queen, bishop, diagonal, discoverers);
  ScanKingRay<5>(board, occupied, own, king64, queen, bishop, diagonal, discoverers);
  ScanKingRay<7>(board, occupied, own, king64, queen, bishop, diagonal, discoverers);
  ScanKingRay<1>(board, occupied, own, king64, queen, rook, straight, discoverers);
  ScanKingRay<3>(board, occupied, own, king64, queen, rook, straight, discoverers);
  ScanKingRay<4>(board, occupied, own, king64, queen, rook, straight, discoverers);
  ScanKingRay<6>(board, occupied, own, king64, queen, rook, straight, discoverers);
  // The empty squares from which each kind checks.
  diagonal &= empty;
  straight &= empty;
  const SquareSet knightChecks = knightTargets[king64] & empty;
  // The pawns whose push may check: one or two steps behind a square from
  // which a pawn checks, or a man that uncovers a slider.
  const SquareSet pawnChecks = pawnTargets[side ^ 1][enemyKing];
  const SquareSet pawnMayCheck = discoverers | PushedBack(side, pawnChecks, 1) |
                                 PushedBack(side, pawnChecks & DoublePushRank(side), 2);

  for (int n = position.next(ListHead(side * 8 + KING)); n != LIST_END; n = position.next(n)) {
    if (n >= 120) {
      // The pawns close the chain.
      if (n == ListHead(side * 8 + PAWN) && !HasPawnOn(board, pawnMayCheck & own, side)) break;
      continue;
    }
    Square s = n;
    const int s64 = ToSquare64(s);
    int code = board[s];
    PieceType type = TypeOf(code);
    // The line along which a discovering man keeps the check covered.
    const int lineStep = ((discoverers >> s64) & 1) != 0 ? std::abs(AttackInfo(s, enemyKing).step) : 0;
    const MoveCode base = MakeMoveCode(s, 0, type);

    switch (type) {
      case PAWN: {
        if (((pawnMayCheck >> s64) & 1) == 0) break;
        int rank = relativeRank[side][s];
        if (rank >= 6 || board[s + push] != EMPTY_SQUARE) break;
        const bool uncovers = lineStep != 0 && lineStep != std::abs(push);
        if (uncovers || PieceReaches(board, code, s + push, enemyKing)) list = Add(list, s, s + push, PAWN);
        if (rank == 1 && board[s + 2 * push] == EMPTY_SQUARE &&
            (uncovers || PieceReaches(board, code, s + 2 * push, enemyKing)))
          list = Add(list, s, s + 2 * push, PAWN);
        break;
      }
      case KNIGHT:
        list = AddTargets(list, base, side, knightTargets[s64] & (lineStep != 0 ? empty : knightChecks));
        break;
      case BISHOP:
        if (lineStep == 0 && (diagonalLines[s64] & diagonal) == 0) break;
        list = side == WHITE ? AddRayQuiets<0, 2, 5, 7>(list, base, s64, occupied, diagonal, empty, lineStep)
                             : AddRayQuiets<7, 5, 2, 0>(list, base, s64, occupied, diagonal, empty, lineStep);
        break;
      case ROOK:
        if (lineStep == 0 && (straightLines[s64] & straight) == 0) break;
        list = side == WHITE ? AddRayQuiets<1, 3, 4, 6>(list, base, s64, occupied, straight, empty, lineStep)
                             : AddRayQuiets<6, 4, 3, 1>(list, base, s64, occupied, straight, empty, lineStep);
        break;
      case QUEEN: {
        const SquareSet checks = diagonal | straight;
        if (lineStep == 0 && (queenLines[s64] & checks) == 0) break;
        list = side == WHITE
                   ? AddRayQuiets<0, 1, 2, 3, 4, 5, 6, 7>(list, base, s64, occupied, checks, empty, lineStep)
                   : AddRayQuiets<7, 6, 5, 4, 3, 2, 1, 0>(list, base, s64, occupied, checks, empty, lineStep);
        break;
      }
      default:   // the king: next to the enemy king counts as a check here
        if (lineStep == 0) {
          list = AddTargets(list, base, side, kingTargets[s64] & kingTargets[king64] & empty);
        } else {
          for (const i32* d = pieceDirections[code]; *d != 0; ++d) {
            Square t = s + *d;
            if (board[t] == EMPTY_SQUARE && (std::abs(*d) != lineStep || PieceReaches(board, code, t, enemyKing)))
              list = Add(list, s, t, KING);
          }
        }
        break;
    }
  }
  return list;
}
