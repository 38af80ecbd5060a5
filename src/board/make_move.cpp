// Making and unmaking moves with incremental keys, material, piece-square
// sums, pawn files and piece lists.
#include "board/make_move.h"

#include <cassert>

#include "board/reach.h"
#include "board/square_sets.h"
#include "board/zobrist.h"

namespace {

// Piece lists are doubly linked through pieceLinks, indexed by square. Unlinking leaves n's own
// links stale.
inline void RemoveNode(PieceLink* links, int n) {
  links[links[n].prev].next = links[n].next;
  links[links[n].next].prev = links[n].prev;
}

// The node goes first in the list of `code`, right after its head.
inline void InsertAfterHead(PieceLink* links, int n, int code) {
  int head = ListHead(code);
  int first = links[head].next;
  links[n].next = static_cast<u8>(first);
  links[first].prev = static_cast<u8>(n);
  links[n].prev = static_cast<u8>(head);
  links[head].next = static_cast<u8>(n);
}

// Node `to` takes the place of node `from` in its list.
inline void MoveNode(PieceLink* links, int from, int to) {
  // The copy keeps the list order; the old node's links are left stale.
  links[to] = links[from];
  links[links[to].prev].next = static_cast<u8>(to);
  links[links[to].next].prev = static_cast<u8>(to);
}

inline void TogglePawnBit(cPosition& position, Colour colour, Square s) {
  // pawnFiles holds one byte per file (s & 15) and one bit per rank (s >> 4), so square 0x34
  // toggles bit 3 of file 4's byte.
  position.pawnFiles(colour)[s & 15] ^= static_cast<u8>(1u << (s >> 4));
}

inline bool Reaches(const u8* board, Square from, Square target) {
  return PieceReaches(board, board[from], from, target);
}

// What a move and a null move both save before changing the position; the
// key also enters the history for the repetition test.
inline void SaveState(cPosition& position, MoveUndo& undo) {
  undo.epSquare = position.epSquare;
  undo.castlingLost = position.castlingLost;
  undo.halfMoveClock = position.halfMoveClock;
  // Past the history's end, the key is not recorded, since no assert runs.
  assert(position.gamePly < KEY_HISTORY_SIZE);
  if (position.gamePly < KEY_HISTORY_SIZE) position.keyHistory[position.gamePly] = position.key;
  undo.key = position.key;
  undo.lastMove = position.lastMove;
}

// The other side to move again, and what SaveState kept put back.
inline void RestoreState(cPosition& position, const MoveUndo& undo) {
  // The move counter and side are rolled back here; the board is left to the callers.
  position.gamePly -= 1;
  position.sideToMove ^= 1;
  position.opponent ^= 1;
  position.epSquare = undo.epSquare;
  position.castlingLost = undo.castlingLost;
  position.halfMoveClock = undo.halfMoveClock;
  position.key = undo.key;
  position.lastMove = undo.lastMove;
}

}  // namespace

u32 FindCheckers(const cPosition& position, u32 checkers[2]) {
  MoveCode last = position.lastMove;
  // After a null move this returns 0 at once and leaves the checkers array as it was.
  if (last == MOVE_NULL) return 0;
  checkers[0] = checkers[1] = 0;
  const u8* board = position.board();
  Colour mover = static_cast<Colour>(position.opponent);
  Square king = position.KingSquare(static_cast<Colour>(position.sideToMove));
  u32 count = 0;
  // With no last move, or after a promotion, en passant or castling, it walks from the mover's
  // king list head to LIST_END, skipping links of 120 or more, and stops at two checkers.
  if (last == MOVE_NONE || MovePromotion(last) != 0 || (last & (MOVE_EN_PASSANT | MOVE_CASTLING)) != 0) {
    for (int n = position.next(ListHead(mover * 8 + KING)); n != LIST_END && count < 2; n = position.next(n))
      if (n < 120 && Reaches(board, n, king)) checkers[count++] = static_cast<u32>(n);
    return count;
  }
  // After any other move, only the moved piece and a slider uncovered behind the square it left
  // can give check.
  Square to = MoveTo(last);
  Square from = MoveFrom(last);
  if (Reaches(board, to, king)) checkers[count++] = static_cast<u32>(to);
  const AttackEntry& line = AttackInfo(from, king);
  if (line.kinds & QUEEN_BIT) {
    int step = line.step;
    if (PathClear(board, from, king, step)) {
      Square q = FirstOccupied(board, from, -step);
      int code = board[q];
      // A piece of the mover's first behind `from`, whose kind attacks along this line, gives a
      // discovered check.
      if (ColourOf(code) == mover && (AttackInfo(q, king).kinds & attackBit[code]))
        checkers[count++] = static_cast<u32>(q);
    }
  }
  return count;
}

namespace {

// What a move saves beyond SaveState, and puts back when undone.
inline void SaveMoveState(cPosition& position, MoveUndo& undo) {
  // Material, sums, the pawn key and the checkers are copied whole and not updated in reverse,
  // because special moves change them in several ways.
  SaveState(position, undo);
  undo.pawnKey = position.pawnKey;
  undo.checkerCount = position.checkerCount;
  undo.checkers[0] = position.checkers[0];
  undo.checkers[1] = position.checkers[1];
  undo.material[0] = position.material[0];
  undo.material[1] = position.material[1];
  undo.pieceSquareSum[0] = position.pieceSquareSum[0];
  undo.pieceSquareSum[1] = position.pieceSquareSum[1];
}

inline void RestoreMoveState(cPosition& position, const MoveUndo& undo) {
  RestoreState(position, undo);
  position.pawnKey = undo.pawnKey;
  position.checkerCount = undo.checkerCount;
  position.checkers[0] = undo.checkers[0];
  position.checkers[1] = undo.checkers[1];
  position.material[0] = undo.material[0];
  position.material[1] = undo.material[1];
  position.pieceSquareSum[0] = undo.pieceSquareSum[0];
  position.pieceSquareSum[1] = undo.pieceSquareSum[1];
}

// Promotions, en-passant captures and castling: the moves the short path
// below leaves out. Kept out of line so that the short path stays small.
[[gnu::noinline]] void MakeSpecialMove(cPosition& position, MoveCode move, MoveUndo& undo) {
  SaveMoveState(position, undo);
  u8* board = position.board();
  PieceLink* links = position.pieceLinks;
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  Square from = MoveFrom(move);
  Square to = MoveTo(move);
  PieceType captured = MoveCaptured(move);
  PieceType promotion = MovePromotion(move);

  // A promotion's moving piece is the pawn, so promotions reset the clock as well.
  position.halfMoveClock = (captured != 0 || MovePiece(move) == PAWN) ? 0 : position.halfMoveClock + 1;

  int moving = board[from];
  int capturedCode = captured + 8 * opp;
  int promoted = promotion + 8 * side;
  int placed = promotion ? promoted : moving;

  // `placed` differs from `moving` only on a promotion; for en passant and castling, this adds
  // zero material.
  position.material[side] += pieceValue[placed] - pieceValue[moving];
  position.pieceSquareSum[side] += pieceSquareTable[placed][to] - pieceSquareTable[moving][from];
  // The key loses the side key and the old en-passant key, and the mover's piece moves from `from`
  // to `to`.
  u64 key = position.key ^ zobristPiece[moving][ToSquare64(from)] ^ zobristPiece[placed][ToSquare64(to)] ^ zobristSide ^
            zobristEnPassant[ToSquare64(static_cast<Square>(position.epSquare))];

  if (TypeOf(moving) == PAWN) {
    position.pawnKey ^= zobristPiece[moving][ToSquare64(from)];
    TogglePawnBit(position, side, from);
    // A promoting pawn leaves its file mask and the pawn key, and no pawn lands.
    if (!promotion) {
      position.pawnKey ^= zobristPiece[moving][ToSquare64(to)];
      TogglePawnBit(position, side, to);
    }
  }

  if (captured) {
    // An en-passant victim stands one push behind `to`, not on it.
    Square cap = MoveIsEnPassant(move) ? to - pawnPush[side] : to;
    RemoveNode(links, cap);
    board[cap] = EMPTY_SQUARE;
    position.occupied[opp] ^= SquareBit(cap);
    position.pieceSets[capturedCode] ^= SquareBit(cap);
    key ^= zobristPiece[capturedCode][ToSquare64(cap)];
    if (captured == PAWN) {
      position.pawnKey ^= zobristPiece[capturedCode][ToSquare64(cap)];
      TogglePawnBit(position, opp, cap);
    }
    position.pieceCount[opp][captured] -= 1;
    position.material[opp] -= pieceValue[capturedCode];
    position.pieceSquareSum[opp] -= pieceSquareTable[capturedCode][cap];
  }

  // Castling rebuilds the lists below, so its links are left alone here.
  if (promotion) {
    RemoveNode(links, from);
    // The promoted piece joins the front of its new kind's list, at the `to` node.
    InsertAfterHead(links, to, promoted);
    position.pieceCount[side][PAWN] -= 1;
    position.pieceCount[side][promotion] += 1;
  } else if (!MoveIsCastling(move)) {
    MoveNode(links, from, to);
  }

  board[from] = EMPTY_SQUARE;
  board[to] = static_cast<u8>(placed);
  position.occupied[side] ^= SquareBit(from) ^ SquareBit(to);
  position.pieceSets[moving] ^= SquareBit(from);
  position.pieceSets[placed] ^= SquareBit(to);
  // None of these moves is a double step, so no en-passant square follows.
  position.epSquare = 0;

  if (MoveIsCastling(move)) {
    Square base = side * 112;
    int rook = side * 8 + ROOK;
    int king = side * 8 + KING;
    Square r, rt;
    // A king landing on the g-file (file 6) castles king side and its rook goes to file 5;
    // otherwise the rook goes to file 3.
    if ((to & 15) == 6) {
      r = base + kingRookHomeFile;
      rt = base + 5;
    } else {
      r = base + queenRookHomeFile;
      rt = base + 3;
    }
    // This write order lets king and rook start on, cross or land on each
    // other's squares.
    board[r] = EMPTY_SQUARE;
    board[rt] = static_cast<u8>(rook);
    board[to] = static_cast<u8>(king);
    // The king's piece-square change was already added through `placed`; the rook's is added here.
    position.pieceSquareSum[side] += pieceSquareTable[rook][rt] - pieceSquareTable[rook][r];
    key ^= zobristPiece[rook][ToSquare64(r)] ^ zobristPiece[rook][ToSquare64(rt)];
    BuildPieceLists(position);
  }

  // The old rights key is taken out, the rights bound to the `from` and `to` squares are added,
  // and the new rights key goes in.
  key ^= zobristCastling[position.castlingLost];
  position.castlingLost |= castlingLostFrom[from] | castlingLostTo[to];
  key ^= zobristCastling[position.castlingLost];
  position.key = key;

  position.gamePly += 1;
  position.sideToMove ^= 1;
  position.opponent ^= 1;
  position.lastMove = move;
  // Special moves take FindCheckers' full walk, because the moved piece alone may not show every
  // check.
  position.checkerCount = FindCheckers(position, position.checkers);
}

// The board, lists, counts and pawn files of a special move put back; the
// copied fields are restored by the caller.
[[gnu::noinline]] void UnmakeSpecialMove(cPosition& position, MoveCode move) {
  u8* board = position.board();
  PieceLink* links = position.pieceLinks;
  // RestoreMoveState has already run, so sideToMove is the mover again.
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  Square from = MoveFrom(move);
  Square to = MoveTo(move);
  PieceType captured = MoveCaptured(move);
  PieceType promotion = MovePromotion(move);
  int mover = MovePiece(move) + 8 * side;
  int capturedCode = captured + 8 * opp;
  int promoted = promotion + 8 * side;

  if (MoveIsCastling(move)) {
    Square base = side * 112;
    int rook = side * 8 + ROOK;
    if ((to & 15) == 6) {
      // Both landing squares are cleared before the rook and then the king are written home, so a
      // home square that is also a landing square ends up holding its piece.
      board[base + 6] = EMPTY_SQUARE;
      board[base + 5] = EMPTY_SQUARE;
      board[base + kingRookHomeFile] = static_cast<u8>(rook);
    } else {
      board[base + 2] = EMPTY_SQUARE;
      board[base + 3] = EMPTY_SQUARE;
      board[base + queenRookHomeFile] = static_cast<u8>(rook);
    }
    board[base + kingHomeFile] = static_cast<u8>(mover);
    // Links are rebuilt from the board, not undone one by one.
    BuildPieceLists(position);
    return;
  }

  if (promotion) {
    RemoveNode(links, to);
    // The pawn comes back at the front of its list, so list order can differ from before the move.
    InsertAfterHead(links, from, mover);
    position.pieceCount[side][PAWN] += 1;
    position.pieceCount[side][promotion] -= 1;
    // Only `from` is toggled, since a promotion left no pawn bit on `to`.
    TogglePawnBit(position, side, from);
  } else {
    // Castling has returned above, so this is en passant, a pawn move, and both pawn bits are
    // toggled back.
    MoveNode(links, to, from);
    TogglePawnBit(position, side, to);
    TogglePawnBit(position, side, from);
  }
  board[to] = EMPTY_SQUARE;
  board[from] = static_cast<u8>(mover);
  position.occupied[side] ^= SquareBit(from) ^ SquareBit(to);
  position.pieceSets[mover] ^= SquareBit(from);
  // After a promotion, the `to` bit belongs to the promoted piece's set.
  position.pieceSets[promotion ? promoted : mover] ^= SquareBit(to);

  if (captured) {
    Square cap = MoveIsEnPassant(move) ? to - pawnPush[side] : to;
    board[cap] = static_cast<u8>(capturedCode);
    position.occupied[opp] ^= SquareBit(cap);
    position.pieceSets[capturedCode] ^= SquareBit(cap);
    // The captured piece rejoins the front of its list.
    InsertAfterHead(links, cap, capturedCode);
    position.pieceCount[opp][captured] += 1;
    if (captured == PAWN) TogglePawnBit(position, opp, cap);
  }
}

// Any set bit here, in the three bits from 14 up or the en-passant or castling flags, sends the
// move down the special path.
constexpr u32 SPECIAL_MOVE_BITS = (7u << 14) | MOVE_EN_PASSANT | MOVE_CASTLING;

}  // namespace

// Plain moves and captures, most of the tree, take the short path: no
// promotion, en passant or castling to test for, and the checkers found
// from the move's two squares.
void MakeMove(cPosition& position, MoveCode move, MoveUndo& undo) {
  if (move & SPECIAL_MOVE_BITS) {
    MakeSpecialMove(position, move, undo);
    return;
  }
  SaveMoveState(position, undo);

  u8* board = position.board();
  PieceLink* links = position.pieceLinks;
  const Colour side = static_cast<Colour>(position.sideToMove);
  const Colour opp = side ^ 1;
  const Square from = MoveFrom(move);
  const Square to = MoveTo(move);
  const int from64 = ToSquare64(from), to64 = ToSquare64(to);
  const PieceType captured = MoveCaptured(move);
  const int moving = board[from];

  u64 key = position.key ^ zobristSide ^ zobristPiece[moving][from64] ^ zobristPiece[moving][to64] ^
            zobristEnPassant[ToSquare64(static_cast<Square>(position.epSquare))];
  position.pieceSquareSum[side] += pieceSquareTable[moving][to] - pieceSquareTable[moving][from];
  // The clock grows by one unless a capture or pawn move resets it below.
  u32 clock = position.halfMoveClock + 1;
  u32 ep = 0;

  if (captured) {
    const int capturedCode = board[to];
    RemoveNode(links, to);
    position.occupied[opp] ^= u64{1} << to64;
    position.pieceSets[capturedCode] ^= u64{1} << to64;
    key ^= zobristPiece[capturedCode][to64];
    if (captured == PAWN) {
      position.pawnKey ^= zobristPiece[capturedCode][to64];
      TogglePawnBit(position, opp, to);
    }
    position.pieceCount[opp][captured] -= 1;
    position.material[opp] -= pieceValue[capturedCode];
    position.pieceSquareSum[opp] -= pieceSquareTable[capturedCode][to];
    clock = 0;
  }
  if (TypeOf(moving) == PAWN) {
    clock = 0;
    position.pawnKey ^= zobristPiece[moving][from64] ^ zobristPiece[moving][to64];
    TogglePawnBit(position, side, from);
    TogglePawnBit(position, side, to);
    // Example: a white pawn from e2 to e4 has the midpoint e3 as its target, set only when an
    // enemy pawn stands beside e4. Otherwise the key carries no en-passant key.
    if (to - from == 2 * pawnPush[side]) {
      const int enemyPawn = opp * 8 + PAWN;
      if (board[to + 1] == enemyPawn || board[to - 1] == enemyPawn) {
        ep = static_cast<u32>((from + to) / 2);
        key ^= zobristEnPassant[ToSquare64((from + to) / 2)];
      }
    }
  }
  position.halfMoveClock = clock;
  position.epSquare = ep;

  MoveNode(links, from, to);
  board[from] = EMPTY_SQUARE;
  board[to] = static_cast<u8>(moving);
  position.occupied[side] ^= (u64{1} << from64) | (u64{1} << to64);
  position.pieceSets[moving] ^= (u64{1} << from64) | (u64{1} << to64);

  const u32 lost = position.castlingLost;
  // The rights bound to the `from` and `to` squares are added; the key swaps the old rights key
  // for the new one.
  const u32 nowLost = lost | castlingLostFrom[from] | castlingLostTo[to];
  position.castlingLost = nowLost;
  position.key = key ^ zobristCastling[lost] ^ zobristCastling[nowLost];

  position.gamePly += 1;
  position.sideToMove ^= 1;
  position.opponent ^= 1;
  position.lastMove = move;

  // The checkers: the moved piece from its new square, and a slider of the
  // mover's behind the square it left.
  const Square king = position.KingSquare(opp);
  u32 count = 0;
  position.checkers[0] = position.checkers[1] = 0;
  const AttackEntry toLine = AttackInfo(to, king);
  // The board is already updated, so a slider's path is tested from its new square.
  if ((toLine.kinds & attackBit[moving]) && (sliderKind[moving] == 0 || PathClear(board, to, king, toLine.step)))
    position.checkers[count++] = static_cast<u32>(to);
  const AttackEntry fromLine = AttackInfo(from, king);
  if (fromLine.kinds & QUEEN_BIT) {
    const int step = fromLine.step;
    // As in GivesCheckByLines: with the line from `from` to the king now open, the first piece
    // behind `from` checks if it is the mover's and attacks along that line.
    if (PathClear(board, from, king, step)) {
      const Square q = FirstOccupied(board, from, -step);
      const int code = board[q];
      if (ColourOf(code) == side && (AttackInfo(q, king).kinds & attackBit[code]))
        position.checkers[count++] = static_cast<u32>(q);
    }
  }
  position.checkerCount = count;
}

void UnmakeMove(cPosition& position, MoveCode move, const MoveUndo& undo) {
  // The copied fields come back first, so the side to move is the mover again for both paths.
  RestoreMoveState(position, undo);
  if (move & SPECIAL_MOVE_BITS) {
    UnmakeSpecialMove(position, move);
    return;
  }

  u8* board = position.board();
  PieceLink* links = position.pieceLinks;
  const Colour side = static_cast<Colour>(position.sideToMove);
  const Colour opp = side ^ 1;
  const Square from = MoveFrom(move);
  const Square to = MoveTo(move);
  const PieceType captured = MoveCaptured(move);
  // The moved piece still stands on `to`; on these moves it is never a promoted piece.
  const int moving = board[to];

  MoveNode(links, to, from);
  board[from] = static_cast<u8>(moving);
  position.occupied[side] ^= SquareBit(from) ^ SquareBit(to);
  position.pieceSets[moving] ^= SquareBit(from) ^ SquareBit(to);
  if (TypeOf(moving) == PAWN) {
    TogglePawnBit(position, side, to);
    TogglePawnBit(position, side, from);
  }
  if (captured) {
    const int capturedCode = captured + 8 * opp;
    board[to] = static_cast<u8>(capturedCode);
    position.occupied[opp] ^= SquareBit(to);
    position.pieceSets[capturedCode] ^= SquareBit(to);
    // The captured piece rejoins the front of its list.
    InsertAfterHead(links, to, capturedCode);
    position.pieceCount[opp][captured] += 1;
    if (captured == PAWN) TogglePawnBit(position, opp, to);
  } else {
    board[to] = EMPTY_SQUARE;
  }
}

void MakeNullMove(cPosition& position, MoveUndo& undo) {
  // Only the SaveState fields change, so a null move must be taken back with UnmakeNullMove, not
  // UnmakeMove.
  SaveState(position, undo);
  position.key ^= zobristSide ^ zobristEnPassant[ToSquare64(static_cast<Square>(position.epSquare))];
  position.halfMoveClock += 1;
  position.sideToMove ^= 1;
  position.opponent ^= 1;
  // Setting lastMove to MOVE_NULL makes FindCheckers report no checkers for this position.
  position.epSquare = 0;
  position.lastMove = MOVE_NULL;
  position.gamePly += 1;
}

void UnmakeNullMove(cPosition& position, const MoveUndo& undo) { RestoreState(position, undo); }
