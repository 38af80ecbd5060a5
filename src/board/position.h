// The position record, its piece lists and its occupied-square sets.
#pragma once
#include "board/tables.h"
#include "board/types.h"

struct PieceLink {
  u8 prev;
  u8 next;
};

constexpr int LIST_HEAD = 128;          // node 128 + code is the head of that code's list
constexpr int LIST_END = 143;           // shared tail of both colours' chains
constexpr int KEY_HISTORY_SIZE = 1024;

constexpr int ListHead(int code) { return LIST_HEAD + code; }

// One plain record, copied whole. It has no internal pointers: board() and
// pawnFiles() are computed from the record itself, so a copy never points
// into its source.
struct cPosition {
  u8 squares[256];
  PieceLink pieceLinks[256];
  u64 occupied[2];   // per colour, bit ToSquare64(s) for a man on s
  u64 pieceSets[16];   // per piece code, the same bits for the men of that code
  MoveCode lastMove;
  u32 epSquare;
  u32 castlingLost;
  u32 halfMoveClock;
  u32 gamePly;
  u32 sideToMove;
  u32 opponent;
  u32 pieceCount[2][8];
  i32 material[2];
  i32 pieceSquareSum[2];
  u32 checkerCount;
  u32 checkers[2];
  u64 key;
  u64 pawnKey;
  u64 keyHistory[KEY_HISTORY_SIZE];
  u8 pawnFileMasks[2][16];

  // board()[s] for s from -64 to 191
  u8* board() { return squares + 64; }
  const u8* board() const { return squares + 64; }
  // pawnFiles(c)[f] for f from -1 to 8; the outer two read 0
  u8* pawnFiles(Colour c) { return pawnFileMasks[c] + 4; }
  const u8* pawnFiles(Colour c) const { return pawnFileMasks[c] + 4; }

  u8 at(Square s) const { return squares[64 + s]; }
  int next(int node) const { return pieceLinks[node].next; }
  Square KingSquare(Colour c) const { return pieceLinks[ListHead(c * 8 + KING)].next; }
};

extern cPosition rootPosition;

// Castling geometry (files 0..7), shared by every position.
extern int kingHomeFile;
extern int kingRookHomeFile;
extern int queenRookHomeFile;
// Castling rights (castlingLost bits) a move gives up by leaving a square
// and by landing on one, built from the home files.
extern u8 castlingLostFrom[128];
extern u8 castlingLostTo[128];
// Sets the three home files and the tables above.
void SetCastlingGeometry(int kingFile, int kingRookFile, int queenRookFile);

void CopyPosition(cPosition& destination, const cPosition& source);
void ClearBoard();
// The piece lists and the occupied-square sets, from the board.
void BuildPieceLists(cPosition& position);
void BuildPawnFileMasks();
void CountPieces();
i32 ComputeMaterial(Colour colour);
i32 ComputePieceSquareSum(const cPosition& position, Colour colour);
u32 CountPiecesOfKind(Colour colour, PieceType type);

// The same builders on any position; the ones above work on rootPosition.
void ClearBoard(cPosition& position);
void BuildPawnFileMasks(cPosition& position);
void CountPieces(cPosition& position);
i32 ComputeMaterial(const cPosition& position, Colour colour);
u32 CountPiecesOfKind(const cPosition& position, Colour colour, PieceType type);
