// The generators against plain 0x88 walks that write the same moves in the
// same order, at every node of several trees: the order decides among
// equally ordered moves, so it must not drift when a generator gets faster.
#include <cstdlib>

#include "board/reach.h"
#include "board_test_util.h"
#include "common/effort.h"

namespace {

using namespace board_test;

constexpr int kDepth = ByEffort(4, 2);
constexpr long kMaxNodesPerCase = ByEffort(40000, 1500);

// Beside the shared positions.
const char* const kFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1",
    "4k3/8/3P2N1/7B/8/8/R7/6K1 w - - 0 1",
    "4kr2/8/2P5/5n2/B3N3/8/8/4RK2 w - - 0 1",
    "1rk4r/8/8/8/8/8/8/rRK4R w HBhb - 0 1",
};

// Writes one move code and returns the next free entry, so calls chain as list = Add(list, ...).
inline MoveEntry* Add(MoveEntry* list, Square from, Square to, PieceType piece, PieceType captured = 0,
                      PieceType promotion = 0, u32 flags = 0) {
  list->move = MakeMoveCode(from, to, piece, captured, promotion, flags);
  return list + 1;
}

// Promotions in the order queen, rook, bishop, knight.
inline MoveEntry* AddPromotions(MoveEntry* list, Square from, Square to, PieceType captured) {
  for (PieceType p : {QUEEN, ROOK, BISHOP, KNIGHT}) list = Add(list, from, to, PAWN, captured, p);
  return list;
}

// Stepping from the target along the opponent's pawn capture steps finds each square from which an
// own pawn captures onto it; that step order decides which of two capturers comes first, epSquare
// 0 means none, and onlySafe keeps only captures EnPassantKeepsKingSafe accepts.
MoveEntry* AddEnPassant(const cPosition& position, MoveEntry* list, bool onlySafe) {
  Square ep = static_cast<Square>(position.epSquare);
  if (ep == 0) return list;
  Colour side = static_cast<Colour>(position.sideToMove);
  for (const i32* d = pieceDirections[(side ^ 1) * 8 + PAWN]; *d != 0; ++d) {
    Square from = ep + *d;
    if (position.at(from) != side * 8 + PAWN) continue;
    MoveCode move = MakeMoveCode(from, ep, PAWN, PAWN, 0, MOVE_EN_PASSANT);
    if (onlySafe && !EnPassantKeepsKingSafe(position, move)) continue;
    list = Add(list, from, ep, PAWN, PAWN, 0, MOVE_EN_PASSANT);
  }
  return list;
}

// Both paths must be empty apart from the castling king and rook, which in Chess960 may stand on
// each other's path, and no square from the king to its target, its start included, may be
// attacked; min and max allow either direction.
bool CastlingPathFree(const cPosition& position, Square king, Square rook, Square kingTarget, Square rookTarget) {
  for (Square s = std::min(king, kingTarget); s <= std::max(king, kingTarget); ++s)
    if (position.at(s) != EMPTY_SQUARE && s != king && s != rook) return false;
  for (Square s = std::min(rook, rookTarget); s <= std::max(rook, rookTarget); ++s)
    if (s != king && s != rook && position.at(s) != EMPTY_SQUARE) return false;
  for (Square s = std::min(king, kingTarget); s <= std::max(king, kingTarget); ++s)
    if (IsSquareAttacked(position, s, static_cast<Colour>(position.opponent))) return false;
  return true;
}

// Every man in list order, each step in the order of its step list, a
// slider's squares outward; then en passant, then castling king side first.
MoveEntry* SlowMoves(const cPosition& position, MoveEntry* list) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  int push = pawnPush[side];
  // The walk runs from the king's list through all own men to LIST_END; entries of 120 or more are
  // no 0x88 squares, the highest being 119, and are passed over.
  for (int s = position.next(ListHead(side * 8 + KING)); s != LIST_END; s = position.next(s)) {
    if (s >= 120) continue;
    int code = board[s];
    PieceType type = TypeOf(code);
    if (type == PAWN) {
      // Rank 6 counted from the side's own back rank is the seventh, where pawn moves promote;
      // rank 1 allows the double step.
      int rank = relativeRank[side][s];
      if (board[s + push] == EMPTY_SQUARE) {
        if (rank == 6) {
          list = AddPromotions(list, s, s + push, 0);
        } else {
          list = Add(list, s, s + push, PAWN);
          if (rank == 1 && board[s + 2 * push] == EMPTY_SQUARE) list = Add(list, s, s + 2 * push, PAWN);
        }
      }
      for (const i32* d = pieceDirections[code]; *d != 0; ++d) {
        Square t = s + *d;
        if (ColourOf(board[t]) != opp) continue;
        if (rank == 6)
          list = AddPromotions(list, s, t, TypeOf(board[t]));
        else
          list = Add(list, s, t, PAWN, TypeOf(board[t]));
      }
      continue;
    }
    for (const i32* d = pieceDirections[code]; *d != 0; ++d) {
      for (Square t = s + *d;; t += *d) {
        // A leaper stops after one square; anything neither empty nor the opponent's ends the ray
        // without a move.
        if (board[t] == EMPTY_SQUARE) {
          list = Add(list, s, t, type);
          if (sliderKind[code] != 0) continue;
        } else if (ColourOf(board[t]) == opp) {
          list = Add(list, s, t, type, TypeOf(board[t]));
        }
        break;
      }
    }
  }
  list = AddEnPassant(position, list, false);
  // En passant is already listed, so it stays even in check.
  if (position.checkerCount != 0) return list;
  Square base = side * 112;
  Square king = base + kingHomeFile;
  // castlingLost keeps a king-side bit 1 << 2*side and a queen-side bit 2 << 2*side, so 1 and 2
  // for White, 4 and 8 for Black; base 112 puts Black's targets on rank 8.
  if ((position.castlingLost & (1u << (2 * side))) == 0 &&
      CastlingPathFree(position, king, base + kingRookHomeFile, base + 6, base + 5))
    list = Add(list, king, base + 6, KING, 0, 0, MOVE_CASTLING);
  if ((position.castlingLost & (2u << (2 * side))) == 0 &&
      CastlingPathFree(position, king, base + queenRookHomeFile, base + 2, base + 3)) {
    int corner = board[base];
    // With the queen rook on b, castling empties that square while the king lands on c, so an
    // enemy rook or queen in the corner would then attack the king along the rank.
    if (!(queenRookHomeFile == 1 && (corner == opp * 8 + ROOK || corner == opp * 8 + QUEEN)))
      list = Add(list, king, base + 2, KING, 0, 0, MOVE_CASTLING);
  }
  return list;
}

// Pawns (the queen promotion by a push, then the captures from the lower
// square), knights, bishops, rooks, queens, the king, each kind in list order
// and each man by white's steps; then en passant.
MoveEntry* SlowCaptures(const cPosition& position, MoveEntry* list) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  int push = pawnPush[side];
  for (int s = position.next(ListHead(side * 8 + PAWN)); s < 120; s = position.next(s)) {
    PieceType promotion = relativeRank[side][s] == 6 ? QUEEN : 0;
    // Only the queen push joins the captures; pawn captures then try push-1 before push+1,
    // promoting to a queen on the seventh rank.
    if (promotion != 0 && board[s + push] == EMPTY_SQUARE) list = Add(list, s, s + push, PAWN, 0, QUEEN);
    for (Square t : {s + push - 1, s + push + 1})
      if (ColourOf(board[t]) == opp) list = Add(list, s, t, PAWN, TypeOf(board[t]), promotion);
  }
  // A queen takes along its diagonals first.
  static const std::vector<i32> queenSteps = {17, 15, -15, -17, 16, 1, -1, -16};
  for (PieceType type : {KNIGHT, BISHOP, ROOK, QUEEN, KING}) {
    for (int s = position.next(ListHead(side * 8 + type)); s < 120; s = position.next(s)) {
      // The uncoloured type indexes White's steps, so both colours scan alike; bishops and rooks
      // have four steps, and the queen's list is swapped so diagonals come first.
      std::vector<i32> steps(pieceDirections[type], pieceDirections[type] + (type == BISHOP || type == ROOK ? 4 : 8));
      if (type == QUEEN) steps = queenSteps;
      for (const i32* d = steps.data(); d != steps.data() + steps.size(); ++d) {
        Square t = s + *d;
        // A slider passes empty squares and tests only the first occupied one.
        if (sliderKind[type] != 0)
          while (board[t] == EMPTY_SQUARE) t += *d;
        if (ColourOf(board[t]) == opp) list = Add(list, s, t, type, TypeOf(board[t]));
      }
    }
  }
  return AddEnPassant(position, list, false);
}

// Each quiet move that checks directly or opens a line of an own slider to
// the enemy king, in the order of SlowMoves (promotions excluded).
MoveEntry* SlowQuietChecks(const cPosition& position, MoveEntry* list) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  int push = pawnPush[side];
  Square enemyKing = position.KingSquare(side ^ 1);
  for (int s = position.next(ListHead(side * 8 + KING)); s != LIST_END; s = position.next(s)) {
    if (s >= 120) continue;
    int code = board[s];
    // When LineBehind is nonzero, a move whose step differs in size from it uncovers check; a move
    // along that line in either direction does not.
    int discovered = std::abs(LineBehind(position, s, enemyKing, side));
    auto qualifies = [&](Square t, int d) {
      return PieceReaches(board, code, t, enemyKing) || (discovered != 0 && std::abs(d) != discovered);
    };
    if (TypeOf(code) == PAWN) {
      if (relativeRank[side][s] == 6 || board[s + push] != EMPTY_SQUARE) continue;
      if (qualifies(s + push, push)) list = Add(list, s, s + push, PAWN);
      if (relativeRank[side][s] == 1 && board[s + 2 * push] == EMPTY_SQUARE && qualifies(s + 2 * push, push))
        list = Add(list, s, s + 2 * push, PAWN);
      continue;
    }
    // Only empty squares are visited, so captures, and with the seventh-rank skip promotions,
    // never appear.
    for (const i32* d = pieceDirections[code]; *d != 0; ++d)
      for (Square t = s + *d; board[t] == EMPTY_SQUARE; t += *d) {
        if (qualifies(t, *d)) list = Add(list, s, t, TypeOf(code));
        if (sliderKind[code] == 0) break;
      }
  }
  return list;
}

// The king's steps first (its square lifted), then each man's moves onto the
// checker or between it and the king in the order of SlowMoves; then en
// passant when it keeps the king safe.
MoveEntry* SlowEvasions(const cPosition& position, MoveEntry* list) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  Square king = position.KingSquare(side);
  // White's king steps, for either colour.
  for (const i32* d = pieceDirections[KING]; *d != 0; ++d) {
    Square t = king + *d;
    // The king's own square is passed as lifted, so a step back along a checking slider's line
    // still counts as attacked.
    if ((board[t] == EMPTY_SQUARE || ColourOf(board[t]) == opp) &&
        !IsSquareAttackedAfter(position, t, opp, king, NO_SQUARE, NO_SQUARE))
      list = Add(list, king, t, KING, TypeOf(board[t]));
  }
  // Double check allows only king steps.
  if (position.checkerCount != 1) return list;
  Square checker = static_cast<Square>(position.checkers[0]);
  auto blocksOrTakes = [&](Square t) {
    if (t == checker) return true;
    if (sliderKind[board[checker]] == 0) return false;
    // t blocks when it shares the checker's step line to the king and lies strictly between:
    // checker a1 (0), king e1 (4), t = 2 gives (2-0)*(2-4) = -4, a block; t = 5 gives 5, none.
    return AttackInfo(t, king).step == AttackInfo(checker, king).step && (t - checker) * (t - king) < 0;
  };
  MoveEntry all[MAX_MOVES];
  // Filtering the SlowMoves list keeps its order for the other men.
  MoveEntry* end = SlowMoves(position, all);
  for (MoveEntry* e = all; e != end; ++e) {
    MoveCode m = e->move;
    if (MovePiece(m) == KING || MoveIsEnPassant(m) || MoveIsCastling(m)) continue;
    if (!blocksOrTakes(MoveTo(m))) continue;
    // A man pinned by an enemy slider may move only along the pin's line, where its step has the
    // same size.
    int pin = std::abs(LineBehind(position, MoveFrom(m), king, opp));
    if (pin != 0 && std::abs(AttackInfo(MoveTo(m), MoveFrom(m)).step) != pin) continue;
    list->move = m;
    ++list;
  }
  return AddEnPassant(position, list, true);
}

template <class Check>
void ForEachNode(Check&& check) {
  ForEachSpecialNode(kFens, kDepth, kMaxNodesPerCase, check);
}

// Lists compare element by element, so a change of order fails like a changed move.
TEST(GenerationReference, AllMovesInTheOrderOfTheWalks) {
  ForEachNode([](cPosition& p, const char* fen) {
    EXPECT_EQ(Generate(p, GenerateMoves), Generate(p, SlowMoves)) << fen;
  });
}

TEST(GenerationReference, CapturesInTheOrderOfTheWalks) {
  ForEachNode([](cPosition& p, const char* fen) {
    EXPECT_EQ(Generate(p, GenerateCaptures), Generate(p, SlowCaptures)) << fen;
  });
}

TEST(GenerationReference, QuietChecksInTheOrderOfTheWalks) {
  ForEachNode([](cPosition& p, const char* fen) {
    if (p.checkerCount != 0) return;
    EXPECT_EQ(Generate(p, GenerateQuietChecks), Generate(p, SlowQuietChecks)) << fen;
  });
}

TEST(GenerationReference, EvasionsInTheOrderOfTheWalks) {
  long inCheck = 0;
  ForEachNode([&](cPosition& p, const char* fen) {
    if (p.checkerCount == 0) return;
    ++inCheck;
    EXPECT_EQ(Generate(p, GenerateEvasions), Generate(p, SlowEvasions)) << fen;
  });
  // Ensures enough checked positions were reached for the comparison to mean something.
  EXPECT_GT(inCheck, 100);
}

}  // namespace
