// Zobrist key tables, the fixed key generator and the MT19937 seeding.
#pragma once
#include "board/types.h"

extern u64 zobristPiece[16][64];   // rows 1..14 used
extern u64 zobristSide;
extern u64 zobristEnPassant[64];
extern u64 zobristCastling[16];

u64 NextRandomKey();
void ResetRandomKeys();
void InitZobrist();
u64 ComputeKey();
u64 ComputePawnKey();

void MersenneSeed(u32 seed);
void MersenneSeedByArray(const u32* key, int length);
