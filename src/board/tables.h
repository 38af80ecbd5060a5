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
extern const i32 pieceValue[16];
extern const u32 attackBit[16];
extern const u32 sliderKind[16];
extern const i32 pawnPush[2];
extern const i32 pieceDirections[16][16];
extern const u8 ranksAheadMask[2][8];

inline const AttackEntry& AttackInfo(Square attacker, Square target) { return attackTable[attacker - target + 128]; }
inline int KingDistance(Square a, Square b) { return kingDistance[a - b + 127]; }

// The start-up builders; InitBoardTables calls them.
void InitPopCount();
void InitRelativeRank();
void InitBlackPieceSquare();
void InitAttackTable();
void InitKingDistance();
