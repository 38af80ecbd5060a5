// Board tables: constant data, and the tables built once at start-up.
#pragma once
#include "board/types.h"

struct AttackEntry {
  u8 kinds;
  i8 step;
};

extern AttackEntry attackTable[256];    // [(attacker - target) + 128]
extern u8 kingDistance[255];            // [(a - b) + 127]
extern u8 relativeRank[2][128];
extern u8 popCount[256];
extern i8 pieceSquareTable[16][128];

// Constant data, the same in every build: defined here so that the compiler
// folds the entries that code indexes with constants.
inline constexpr i32 pieceValue[16] = {0, 256, 768, 768, 1280, 2304, 4096, 0, 0, 256, 768, 768, 1280, 2304, 4096, 0};
inline constexpr u32 attackBit[16] = {0, 1, 4, 16, 32, 64, 8, 0, 0, 2, 4, 16, 32, 64, 8, 0};
inline constexpr u32 sliderKind[16] = {0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0};
inline constexpr i32 pawnPush[2] = {16, -16};

// Step lists, 0-terminated. The order is the order of generation.
inline constexpr i32 pieceDirections[16][16] = {
    {},
    {15, 17},
    {33, 31, 18, 14, -14, -18, -31, -33},
    {17, 15, -15, -17},
    {16, 1, -1, -16},
    {17, 16, 15, 1, -1, -15, -16, -17},
    {17, 16, 15, 1, -1, -15, -16, -17},
    {},
    {},
    {-15, -17},
    {-33, -31, -18, -14, 14, 18, 31, 33},
    {-17, -15, 15, 17},
    {-16, -1, 1, 16},
    {-17, -16, -15, -1, 1, 15, 16, 17},
    {-17, -16, -15, -1, 1, 15, 16, 17},
    {},
};

inline constexpr u8 ranksAheadMask[2][8] = {
    {0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00},
    {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F},
};


inline const AttackEntry& AttackInfo(Square attacker, Square target) { return attackTable[attacker - target + 128]; }
inline int KingDistance(Square a, Square b) { return kingDistance[a - b + 127]; }

// The start-up builders; InitBoardTables calls them.
void InitPopCount();
void InitRelativeRank();
void InitBlackPieceSquare();
void InitAttackTable();
void InitKingDistance();
