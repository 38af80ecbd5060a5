// The attack information of one evaluation, built once from the piece lists
// and shared by its terms (mobility, king attack): occupancy and the attack
// set of every knight, bishop, rook and queen as 64-bit sets, bit
// 8 * rank + file. Sliders stop at the first piece of either colour, which
// they include.
#pragma once
#include "board/position.h"
#include "platform/cpu_features.h"

struct PieceAttacks {
  u64 attacks;
  Square square;    // 0x88
  PieceType type;   // KNIGHT to QUEEN
};

// A colour has at most 16 men, one of them its king.
constexpr int MAX_LISTED_PIECES = 16;

struct AttackMaps {
  u64 pieces[2];     // every man of the colour
  u64 pawns[2];
  u64 attacked[2];   // hit by a pawn, knight, bishop, rook or queen of the colour (the king does not count)
  // The knights, bishops, rooks and queens of each colour, kind by kind, each
  // kind in piece-list order: kind t holds piece[c][first[c][t]] up to
  // piece[c][first[c][t + 1]].
  PieceAttacks piece[2][MAX_LISTED_PIECES];
  u8 first[2][KING + 1];
};

void BuildAttackMaps(const cPosition& position, AttackMaps& maps);

constexpr u64 SquareBit(Square s) { return u64{1} << ToSquare64(s); }

// Bit count. Functions that count bits in hot loops are compiled twice from
// one body: once with WITH_POPCOUNT for processors that have the instruction
// and once plainly, with the compiler's portable routine; callers choose by
// HAVE_POPCOUNT, read from the processor once. Where the build already
// assumes the instruction, both are the same.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__POPCNT__)
#define WITH_POPCOUNT __attribute__((target("popcnt")))
inline const bool HAVE_POPCOUNT = Cpu().popcount;
#else
#define WITH_POPCOUNT
inline const bool HAVE_POPCOUNT = true;
#endif

constexpr int PopCount(u64 x) { return __builtin_popcountll(x); }

