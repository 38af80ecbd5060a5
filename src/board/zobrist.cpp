// Zobrist keys: a fixed 64-bit generator fills the tables once, so keys are
// the same on every run. The MT19937 seeding is kept for the start-up.
#include "board/zobrist.h"

#include "board/position.h"

// Indexed by piece code and the 64-square index from ToSquare64; InitZobrist fills rows 1 to 14
// and leaves rows 0 and 15 zero.
u64 zobristPiece[16][64];
u64 zobristSide;
// Entry 0 stays zero, so an epSquare of 0 adds nothing to ComputeKey.
u64 zobristEnPassant[64];
// Indexed by castlingLost & 15, one key for each set of lost rights.
u64 zobristCastling[16];

namespace {

struct KeyGeneratorState {
  u64 a, b, c, d;
};

// ResetRandomKeys copies this back, so every InitZobrist starts the generator from the same state.
constexpr KeyGeneratorState kKeySeed = {0xF1EA5EEDull, 0xD4E12C77ull, 0xD4E12C77ull, 0xD4E12C77ull};
KeyGeneratorState keyGeneratorState = kKeySeed;

// k must lie in 1..63, since a shift by 64 is undefined; the callers use 7, 13 and 37.
constexpr u64 Rotl(u64 x, int k) { return (x << k) | (x >> (64 - k)); }

constexpr int MT_SIZE = 624;
u32 mersenneState[MT_SIZE];
// MT_SIZE + 1 marks an unseeded state; MersenneNext32 then seeds with 5489 before its first draw.
int mersenneIndex = MT_SIZE + 1;   // not seeded

}  // namespace

// Each call advances all four words, so the order of calls in InitZobrist decides which key lands
// in which slot; reordering its loops changes every key.
u64 NextRandomKey() {
  KeyGeneratorState& g = keyGeneratorState;
  u64 e = g.a - Rotl(g.b, 7);
  g.a = g.b ^ Rotl(g.c, 13);
  g.b = g.c + Rotl(g.d, 37);
  g.c = g.d + e;
  g.d = e + g.a;
  return g.d;
}

void ResetRandomKeys() { keyGeneratorState = kKeySeed; }

void InitZobrist() {
  // Restart the generator so that a second call draws the very same keys.
  ResetRandomKeys();
  // Draw order is pieces, then en passant, then castling, then side; rows 7 and 8 get keys too
  // though no piece code uses them.
  for (int code = 1; code <= 14; ++code)
    for (int s = 0; s < 64; ++s) zobristPiece[code][s] = NextRandomKey();
  zobristEnPassant[0] = 0;
  for (int s = 1; s < 64; ++s) zobristEnPassant[s] = NextRandomKey();
  for (u64& k : zobristCastling) k = NextRandomKey();
  zobristSide = NextRandomKey();
}

// Walks each colour's list from the king's head to LIST_END; links of 120 or more are skipped
// rather than ending the walk.
u64 ComputeKey(const cPosition& position) {
  u64 key = 0;
  for (int colour = 0; colour < 2; ++colour)
    for (int n = position.next(ListHead(colour * 8 + KING)); n != LIST_END; n = position.next(n))
      if (n < 120) key ^= zobristPiece[position.at(n)][ToSquare64(n)];
  // An epSquare of 0 maps to index 0, whose key is zero.
  key ^= zobristEnPassant[ToSquare64(static_cast<Square>(position.epSquare))];
  key ^= zobristCastling[position.castlingLost & 15];
  if (position.sideToMove == BLACK) key ^= zobristSide;
  return key;
}

// Unlike ComputeKey, this walk stops at the first link of 120 or more.
u64 ComputePawnKey(const cPosition& position) {
  u64 key = 0;
  for (int colour = 0; colour < 2; ++colour)
    for (int n = position.next(ListHead(colour * 8 + PAWN)); n < 120; n = position.next(n))
      key ^= zobristPiece[position.at(n)][ToSquare64(n)];
  return key;
}

u64 ComputeKey() { return ComputeKey(rootPosition); }
u64 ComputePawnKey() { return ComputePawnKey(rootPosition); }

// Leaves the index at MT_SIZE, so the next draw regenerates the whole state before tempering.
void MersenneSeed(u32 seed) {
  mersenneState[0] = seed;
  for (int i = 1; i < MT_SIZE; ++i)
    mersenneState[i] = 1812433253u * (mersenneState[i - 1] ^ (mersenneState[i - 1] >> 30)) + static_cast<u32>(i);
  mersenneIndex = MT_SIZE;
}

// key must hold at least length words; the first pass runs max(624, length) times, cycling through
// key.
void MersenneSeedByArray(const u32* key, int length) {
  MersenneSeed(19650218u);
  int i = 1, j = 0;
  for (int k = (MT_SIZE > length ? MT_SIZE : length); k > 0; --k) {
    mersenneState[i] = (mersenneState[i] ^ ((mersenneState[i - 1] ^ (mersenneState[i - 1] >> 30)) * 1664525u)) +
                       key[j] + static_cast<u32>(j);
    ++i;
    ++j;
    if (i >= MT_SIZE) {
      mersenneState[0] = mersenneState[MT_SIZE - 1];
      i = 1;
    }
    if (j >= length) j = 0;
  }
  for (int k = MT_SIZE - 1; k > 0; --k) {
    mersenneState[i] = (mersenneState[i] ^ ((mersenneState[i - 1] ^ (mersenneState[i - 1] >> 30)) * 1566083941u)) -
                       static_cast<u32>(i);
    ++i;
    if (i >= MT_SIZE) {
      mersenneState[0] = mersenneState[MT_SIZE - 1];
      i = 1;
    }
  }
  // Setting the top bit keeps the state from being all zero whatever the key.
  mersenneState[0] = 0x80000000u;
}

u32 MersenneNext32() {
  if (mersenneIndex >= MT_SIZE) {
    if (mersenneIndex == MT_SIZE + 1) MersenneSeed(5489u);
    // Each word mixes its own top bit with the next word's low 31 bits and with the word 397
    // places on, in place.
    for (int i = 0; i < MT_SIZE; ++i) {
      u32 y = (mersenneState[i] & 0x80000000u) | (mersenneState[(i + 1) % MT_SIZE] & 0x7FFFFFFFu);
      mersenneState[i] = mersenneState[(i + 397) % MT_SIZE] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    mersenneIndex = 0;
  }
  // Tempering shifts and masks the raw word before it is returned.
  u32 y = mersenneState[mersenneIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}
