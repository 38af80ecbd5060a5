// Basic numbering shared by every subsystem: squares, piece codes, colours, move words.
#pragma once
#include <cstdint>

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u16 = std::uint16_t;
using i16 = std::int16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;

// 0x88 square: rank * 16 + file. Always signed so that differences and
// off-board steps never wrap.
using Square = int;
using Colour = int;
using PieceType = int;

constexpr Colour WHITE = 0;
constexpr Colour BLACK = 1;

constexpr PieceType NO_PIECE = 0;
constexpr PieceType PAWN = 1;
constexpr PieceType KNIGHT = 2;
constexpr PieceType BISHOP = 3;
constexpr PieceType ROOK = 4;
constexpr PieceType QUEEN = 5;
constexpr PieceType KING = 6;

// Piece codes as they stand on the board: colour * 8 + type.
constexpr u8 WHITE_PAWN = 1, WHITE_KNIGHT = 2, WHITE_BISHOP = 3, WHITE_ROOK = 4, WHITE_QUEEN = 5, WHITE_KING = 6;
constexpr u8 BLACK_PAWN = 9, BLACK_KNIGHT = 10, BLACK_BISHOP = 11, BLACK_ROOK = 12, BLACK_QUEEN = 13, BLACK_KING = 14;
constexpr u8 EMPTY_SQUARE = 16;
constexpr u8 OFF_BOARD = 32;

constexpr int MakePieceCode(Colour c, PieceType t) { return c * 8 + t; }
constexpr int ColourOf(int code) { return code >> 3; }
constexpr int TypeOf(int code) { return code & 7; }

constexpr bool OnBoard(Square s) { return (s & ~0x77) == 0; }   // also rejects negatives
constexpr int FileOf(Square s) { return s & 7; }
constexpr int RankOf(Square s) { return s >> 4; }
constexpr Square MakeSquare(int file, int rank) { return rank * 16 + file; }
constexpr int ToSquare64(Square s) { return (s + (s & 7)) >> 1; }
constexpr Square FromSquare64(int s64) { return s64 + (s64 & ~7); }

// Move word: bits 0-6 to, 7-13 from, 14-16 promotion, 17-19 piece,
// 20-22 captured, 23 en passant, 24 castling.
using MoveCode = u32;
constexpr MoveCode MOVE_NULL = 0;
constexpr MoveCode MOVE_NONE = 1;
constexpr u32 MOVE_EN_PASSANT = 1u << 23;
constexpr u32 MOVE_CASTLING = 1u << 24;

constexpr Square MoveTo(MoveCode m) { return static_cast<Square>(m & 0x7F); }
constexpr Square MoveFrom(MoveCode m) { return static_cast<Square>((m >> 7) & 0x7F); }
constexpr PieceType MovePromotion(MoveCode m) { return static_cast<PieceType>((m >> 14) & 7); }
constexpr PieceType MovePiece(MoveCode m) { return static_cast<PieceType>((m >> 17) & 7); }
constexpr PieceType MoveCaptured(MoveCode m) { return static_cast<PieceType>((m >> 20) & 7); }
constexpr bool MoveIsEnPassant(MoveCode m) { return (m & MOVE_EN_PASSANT) != 0; }
constexpr bool MoveIsCastling(MoveCode m) { return (m & MOVE_CASTLING) != 0; }
constexpr MoveCode MakeMoveCode(Square from, Square to, PieceType piece, PieceType captured = 0,
                                PieceType promotion = 0, u32 flags = 0) {
  return static_cast<u32>(to) | (static_cast<u32>(from) << 7) | (static_cast<u32>(promotion) << 14) |
         (static_cast<u32>(piece) << 17) | (static_cast<u32>(captured) << 20) | flags;
}

struct MoveEntry {
  MoveCode move;
  i32 sortKey;
};

// Room every move list must leave for one position's moves. An accepted FEN
// may hold 15 queens, whose pseudo-legal moves stay below 420.
constexpr int MAX_MOVES = 512;
