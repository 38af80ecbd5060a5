// Zobrist key tables, the fixed key generator and the MT19937 seeding.
#pragma once
#include "board/types.h"

struct cPosition;

extern u64 zobristPiece[16][64];   // rows 1..14 used
extern u64 zobristSide;
extern u64 zobristEnPassant[64];
extern u64 zobristCastling[16];

u64 NextRandomKey();
void ResetRandomKeys();
void InitZobrist();
u64 ComputeKey();       // of rootPosition
u64 ComputePawnKey();   // of rootPosition
u64 ComputeKey(const cPosition& position);
u64 ComputePawnKey(const cPosition& position);

void MersenneSeed(u32 seed);
void MersenneSeedByArray(const u32* key, int length);
u32 MersenneNext32();   // tempered draw; seeds with 5489 when never seeded
