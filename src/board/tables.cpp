// Board tables: constant data and the tables built once at start-up.
#include <cstdlib>

#include "board/tables.h"

AttackEntry attackTable[256];
u8 kingDistance[255];
u8 relativeRank[2][128];
u8 popCount[256];

// White rows and the endgame king row are data; the black rows are mirrored
// from the white ones at start-up.
i8 pieceSquareTable[16][128] = {
    {},  // 0
    {
        // 1: white pawn; one 0x88 rank per line, rank 1 first
          0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0,
          4,   6,  10,  14,  14,  10,   6,   4, 0, 0, 0, 0, 0, 0, 0, 0,
          2,   4,  10,  18,  18,  10,   4,   2, 0, 0, 0, 0, 0, 0, 0, 0,
          2,   4,  12,  29,  29,  12,   4,   2, 0, 0, 0, 0, 0, 0, 0, 0,
          2,   9,  17,  36,  36,  17,   9,   2, 0, 0, 0, 0, 0, 0, 0, 0,
         10,  18,  24,  36,  36,  24,  18,  10, 0, 0, 0, 0, 0, 0, 0, 0,
         10,  10,  12,  14,  14,  12,  10,  10, 0, 0, 0, 0, 0, 0, 0, 0,
          0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        // 2: white knight; one 0x88 rank per line, rank 1 first
        -36, -22, -16, -16, -16, -16, -22, -36, 0, 0, 0, 0, 0, 0, 0, 0,
        -22, -10,   2,   6,   6,   2, -10, -22, 0, 0, 0, 0, 0, 0, 0, 0,
        -18,   2,  10,  12,  12,  10,   2, -18, 0, 0, 0, 0, 0, 0, 0, 0,
        -18,   4,  11,  16,  16,  11,   4, -18, 0, 0, 0, 0, 0, 0, 0, 0,
        -18,   8,  12,  21,  21,  12,   8, -18, 0, 0, 0, 0, 0, 0, 0, 0,
        -18,   8,  15,  18,  18,  15,   8, -18, 0, 0, 0, 0, 0, 0, 0, 0,
        -22,   0,   6,  10,  10,   6,   0, -22, 0, 0, 0, 0, 0, 0, 0, 0,
        -36, -22, -16, -16, -16, -16, -22, -36, 0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        // 3: white bishop; one 0x88 rank per line, rank 1 first
         22,  18,  12,   8,   8,  12,  18,  22, 0, 0, 0, 0, 0, 0, 0, 0,
         18,  28,  18,  20,  20,  18,  28,  18, 0, 0, 0, 0, 0, 0, 0, 0,
         22,  24,  26,  26,  26,  26,  24,  22, 0, 0, 0, 0, 0, 0, 0, 0,
         24,  26,  28,  30,  30,  28,  26,  24, 0, 0, 0, 0, 0, 0, 0, 0,
         26,  28,  32,  36,  36,  32,  28,  26, 0, 0, 0, 0, 0, 0, 0, 0,
         26,  30,  32,  32,  32,  32,  30,  26, 0, 0, 0, 0, 0, 0, 0, 0,
         24,  30,  26,  26,  26,  26,  30,  24, 0, 0, 0, 0, 0, 0, 0, 0,
         30,  22,  22,  22,  22,  22,  22,  30, 0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        // 4: white rook; one 0x88 rank per line, rank 1 first
          0,   2,   4,   8,   8,   4,   2,   0, 0, 0, 0, 0, 0, 0, 0, 0,
          0,   2,   4,   8,   8,   4,   2,   0, 0, 0, 0, 0, 0, 0, 0, 0,
          0,   2,   4,   8,   8,   4,   2,   0, 0, 0, 0, 0, 0, 0, 0, 0,
          0,   2,   4,   8,   8,   4,   2,   0, 0, 0, 0, 0, 0, 0, 0, 0,
          0,   2,   4,   8,   8,   4,   2,   0, 0, 0, 0, 0, 0, 0, 0, 0,
         12,  16,  20,  22,  22,  20,  16,  12, 0, 0, 0, 0, 0, 0, 0, 0,
         24,  26,  28,  30,  30,  28,  26,  24, 0, 0, 0, 0, 0, 0, 0, 0,
         22,  24,  26,  27,  27,  26,  24,  22, 0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        // 5: white queen; one 0x88 rank per line, rank 1 first
          0,   2,   4,   8,   8,   4,   2,   0, 0, 0, 0, 0, 0, 0, 0, 0,
          6,  10,  14,  16,  16,  14,  10,   6, 0, 0, 0, 0, 0, 0, 0, 0,
         10,  14,  18,  20,  20,  18,  14,  10, 0, 0, 0, 0, 0, 0, 0, 0,
         12,  16,  20,  22,  22,  20,  16,  12, 0, 0, 0, 0, 0, 0, 0, 0,
         16,  18,  20,  22,  22,  20,  18,  16, 0, 0, 0, 0, 0, 0, 0, 0,
         20,  24,  26,  28,  28,  26,  24,  20, 0, 0, 0, 0, 0, 0, 0, 0,
         18,  20,  22,  24,  24,  22,  20,  18, 0, 0, 0, 0, 0, 0, 0, 0,
         12,  12,  14,  14,  14,  14,  12,  12, 0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        // 6: white king; one 0x88 rank per line, rank 1 first
         12,  20,  10,   0,   0,  10,  20,  12, 0, 0, 0, 0, 0, 0, 0, 0,
          8,   8,  -4,  -8,  -8,  -4,   8,   8, 0, 0, 0, 0, 0, 0, 0, 0,
        -12, -14, -18, -24, -24, -18, -14, -12, 0, 0, 0, 0, 0, 0, 0, 0,
        -24, -28, -32, -36, -36, -32, -28, -24, 0, 0, 0, 0, 0, 0, 0, 0,
        -36, -40, -40, -40, -40, -40, -40, -36, 0, 0, 0, 0, 0, 0, 0, 0,
        -40, -40, -40, -40, -40, -40, -40, -40, 0, 0, 0, 0, 0, 0, 0, 0,
        -40, -40, -40, -40, -40, -40, -40, -40, 0, 0, 0, 0, 0, 0, 0, 0,
        -40, -40, -40, -40, -40, -40, -40, -40, 0, 0, 0, 0, 0, 0, 0, 0,
    },
    {},  // 7
    {},  // 8
    {},  // 9 (black: built at start-up)
    {},  // 10 (black: built at start-up)
    {},  // 11 (black: built at start-up)
    {},  // 12 (black: built at start-up)
    {},  // 13 (black: built at start-up)
    {},  // 14 (black: built at start-up)
    {
        // 15: king in the endgame; one 0x88 rank per line, rank 1 first
          0,   4,   8,  10,  10,   8,   4,   0, 0, 0, 0, 0, 0, 0, 0, 0,
          4,  10,  16,  24,  24,  16,  10,   1, 0, 0, 0, 0, 0, 0, 0, 0,
          8,  14,  28,  40,  40,  28,  14,   8, 0, 0, 0, 0, 0, 0, 0, 0,
         14,  24,  40,  56,  56,  40,  24,  14, 0, 0, 0, 0, 0, 0, 0, 0,
         14,  24,  40,  56,  56,  40,  24,  14, 0, 0, 0, 0, 0, 0, 0, 0,
          8,  14,  28,  40,  40,  28,  14,   8, 0, 0, 0, 0, 0, 0, 0, 0,
          4,  10,  16,  24,  24,  16,  10,   4, 0, 0, 0, 0, 0, 0, 0, 0,
          0,   4,   8,  10,  10,   8,   4,   0, 0, 0, 0, 0, 0, 0, 0, 0,
    },
};

void InitPopCount() {
  for (int v = 0; v < 256; ++v) {
    int bits = 0;
    for (int x = v; x != 0; x &= x - 1) ++bits;
    popCount[v] = static_cast<u8>(bits);
  }
}

void InitRelativeRank() {
  for (int s = 0; s < 128; ++s) {
    relativeRank[WHITE][s] = static_cast<u8>(s / 16);
    relativeRank[BLACK][s ^ 0x70] = static_cast<u8>(s / 16);
  }
}

void InitBlackPieceSquare() {
  for (int code = BLACK_PAWN; code <= BLACK_KING; ++code)
    for (int s = 0; s < 128; ++s) pieceSquareTable[code][s ^ 0x70] = pieceSquareTable[code - 8][s];
}

void InitAttackTable() {
  for (AttackEntry& entry : attackTable) entry = {0, 0};
  // Origins off the board only touch differences no two board squares have.
  for (Square origin = 0; origin < 120; ++origin) {
    for (int code = 1; code <= 14; ++code) {
      for (const i32* d = pieceDirections[code]; *d != 0; ++d) {
        for (Square t = origin + *d; OnBoard(t); t += *d) {
          AttackEntry& entry = attackTable[origin - t + 128];
          entry.kinds = static_cast<u8>(entry.kinds | attackBit[code]);
          entry.step = static_cast<i8>(*d);
          if (sliderKind[code] == 0) break;
        }
      }
    }
  }
}

void InitKingDistance() {
  for (Square a = 0; a < 120; ++a) {
    if (!OnBoard(a)) continue;
    for (Square b = 0; b < 120; ++b) {
      if (!OnBoard(b)) continue;
      int ranks = std::abs(RankOf(a) - RankOf(b));
      int files = std::abs(FileOf(a) - FileOf(b));
      kingDistance[a - b + 127] = static_cast<u8>(ranks > files ? ranks : files);
    }
  }
}
