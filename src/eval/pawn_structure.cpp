// The analysis of one pawn configuration: structure scores, passed pawns,
// open files, pawn storms, space and the kind of centre.
#include <algorithm>

#include "eval/pawns.h"

namespace {

// Indexed by the pawn's file, a to h. The doubled, isolated and backward penalties all share this
// shape, heaviest on the centre files.
constexpr i32 doubledPenalty[8] = {7, 10, 14, 20, 20, 14, 10, 7};
constexpr i32 isolatedPenalty[8] = {7, 10, 14, 20, 20, 14, 10, 7};
constexpr i32 backwardPenalty[8] = {7, 10, 14, 20, 20, 14, 10, 7};
// Indexed by the pawn's rank seen from its own side. The middlegame score gets half of it.
constexpr i32 candidateBonus[8] = {0, 10, 10, 20, 33, 53, 0, 0};
// Indexed by the number of weakness flags a side collects, capped at 8. For example, three flags
// cost 10 in both phases.
constexpr i32 weakPawnPenalty[9] = {0, 0, 3, 10, 25, 50, 60, 60, 60};
constexpr i32 CONNECTED_BONUS = 10;

// By rank and file as seen from the pawn's own side (row 0 = its first rank).
constexpr i8 stormKingSide[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},           {0, 0, 0, -3, -9, -15, -18, -18}, {0, 0, 0, -3, -6, -9, -12, -12},
    {0, 0, 0, 0, 6, 6, 6, 6},           {0, 0, 0, 0, 6, 12, 18, 18},      {0, 0, 0, 0, 6, 18, 27, 24},
    {0, 0, 0, 0, 0, 21, 27, 21},        {0, 0, 0, 0, 0, 0, 0, 0}};
// Mirror of the king-side table for the a to d files. Its second and third rows (a pawn one or two
// steps from its own back rank) are negative.
constexpr i8 stormQueenSide[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},           {-15, -15, -15, -9, -3, 0, 0, 0}, {-3, -6, -6, -6, -3, 0, 0, 0},
    {6, 12, 15, 12, 6, 0, 0, 0},        {15, 21, 21, 15, 0, 0, 0, 0},     {21, 27, 27, 21, 0, 0, 0, 0},
    {21, 27, 27, 21, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0, 0}};
// Covers rows 2 to 4 from the pawn's side, on the c to f files.
constexpr u8 spaceSquare[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 2, 2, 0, 0, 0}, {0, 0, 2, 4, 4, 2, 0, 0},
    {0, 0, 2, 4, 4, 2, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};

// White: the ranks below r; black: the ranks above r.
constexpr u8 RanksBehind(Colour c, int r) {
  // Bit r of a pawnFiles byte stands for rank r. For example, r = 3 gives 0x07 for white and 0xF0
  // for black.
  return c == WHITE ? static_cast<u8>((1u << r) - 1) : static_cast<u8>(0xFFu << (r + 1));
}

// Cap on the stored spaceCount, which is a u8.
constexpr int SPACE_LIMIT = 24;
// Starting value of fileFlags: every file is marked pawnless until AnalyseColour clears the bit of
// each file that holds an own pawn.
constexpr u8 NO_PAWN_FILES = 0xFF;

inline bool HasPawn(const u8* board, Square x, int pawnCode) { return board[x] == pawnCode; }

// A storm pawn on the f/g/h (or c/b/a) file meets an enemy pawn on the
// neighbouring file ahead of it; how strongly depends on whether that enemy
// pawn has a partner beside it.
i32 StormAmount(const u8* board, Square p, Colour c, int neighbourStep, int fileKind, i32 v) {
  const int push = pawnPush[c];
  const int enemyPawn = (c ^ 1) * 8 + PAWN;
  // Only the first enemy pawn met on the neighbouring file counts. With none, v comes back
  // unchanged.
  for (Square x = p + push + neighbourStep; OnBoard(x); x += push) {
    if (board[x] != enemyPawn) continue;
    const bool linked = board[x - 1] == enemyPawn || board[x + 1] == enemyPawn;
    switch (fileKind) {
      // For example, v = 18: linked gives 18 + 4 = 22, alone gives 18 + 9 = 27.
      case 0: return linked ? v + v / 4 : v + v / 2;                   // f- or c-pawn
      case 1: return linked ? v + v / 2 + v / 4 : 2 * v + v / 2;       // g- or b-pawn
      default: return linked ? v + v / 2 : 2 * v;                      // h- or a-pawn
    }
  }
  return v;
}

bool IsBackward(const u8* board, const u8* own, Square p, Colour c) {
  const int file = FileOf(p), rank = RankOf(p), push = pawnPush[c];
  const int ownPawn = c * 8 + PAWN, enemyPawn = (c ^ 1) * 8 + PAWN;
  // An own pawn on a neighbouring file, level with it or behind it, means the pawn is not
  // backward.
  if ((own[file - 1] | own[file + 1]) & ((1u << rank) | RanksBehind(c, rank))) return false;
  // An enemy pawn diagonally in front means it is not backward either.
  if (board[p + push - 1] == enemyPawn || board[p + push + 1] == enemyPawn) return false;
  // Walks the pawn's path. A square hit by an enemy pawn before any own pawn stands beside the
  // path makes it backward; on the same square the enemy test comes first. Reaching the edge also
  // returns true.
  for (Square x = p + push; OnBoard(x); x += push) {
    if (board[x + push - 1] == enemyPawn || board[x + push + 1] == enemyPawn) return true;
    if (board[x - 1] == ownPawn || board[x + 1] == ownPawn) return false;
  }
  return true;
}

// Fills colour c's half of the entry in one walk of c's pawn list. fileFlags[c] must already be
// all ones.
void AnalyseColour(const cPosition& position, Colour c, PawnHashEntry& entry) {
  const u8* board = position.board();
  const u8* own = position.pawnFiles(c);
  const int push = pawnPush[c];
  const int ownPawn = c * 8 + PAWN;
  i32 middle = 0, end = 0, stormA = 0, stormB = 0, space = 0;
  int weak = 0, n = 0;

  for (Square p = position.next(ListHead(ownPawn)); p < 120; p = position.next(p)) {
    const int file = FileOf(p), rank = RankOf(p);
    const Square seen = p ^ (c * 0x70);
    // The bits left set after the loop are the files with no pawn of c.
    entry.fileFlags[c] &= static_cast<u8>(~(1u << file));

    // On the f, g and h files the value grows when an enemy pawn faces it on the next file
    // (StormAmount). On other files the table value is added as is.
    if (const i32 v = stormKingSide[RankOf(seen)][file]; v != 0) {
      if (file == 5) stormA += StormAmount(board, p, c, +1, 0, v);
      else if (file == 6) stormA += StormAmount(board, p, c, +1, 1, v);
      else if (file == 7) stormA += StormAmount(board, p, c, -1, 2, v);
      else stormA += v;
    }
    if (const i32 v = stormQueenSide[RankOf(seen)][file]; v != 0) {
      if (file == 2) stormB += StormAmount(board, p, c, -1, 0, v);
      else if (file == 1) stormB += StormAmount(board, p, c, -1, 1, v);
      else if (file == 0) stormB += StormAmount(board, p, c, +1, 2, v);
      else stormB += v;
    }

    // A centre square counts d, twice if an own pawn stands beside it, and one and a half times if
    // an own pawn guards it from diagonally behind.
    if (const i32 d = spaceSquare[RankOf(seen)][file]; d != 0) {
      space += d;
      if (HasPawn(board, p - 1, ownPawn) || HasPawn(board, p + 1, ownPawn)) space += d;
      else if (HasPawn(board, p - push - 1, ownPawn) || HasPawn(board, p - push + 1, ownPawn)) space += d / 2;
    }

    const bool passed = IsPassedPawn(position, p, c);
    // At most 8 squares are kept. EvaluatePassedPawns reads until it has 8 or meets a 0 entry.
    if (passed && n < 8) entry.passedSquares[c][n++] = static_cast<u8>(p);
    const bool isolated = own[file - 1] == 0 && own[file + 1] == 0;
    const bool candidate = !passed && !isolated && IsCandidatePasser(position, p, c);
    const bool doubled = (RanksBehind(c, rank) & own[file]) != 0;
    const bool connected = HasPawn(board, p - 1, ownPawn) || HasPawn(board, p + 1, ownPawn) ||
                           HasPawn(board, p - push - 1, ownPawn) || HasPawn(board, p - push + 1, ownPawn);
    // Isolated pawns are never tested for backward, so one pawn adds at most two weakness flags
    // (doubled plus isolated, or doubled plus backward).
    const bool backward = !isolated && !passed && !connected && IsBackward(board, own, p, c);

    if (doubled) middle -= doubledPenalty[file], end -= doubledPenalty[file], ++weak;
    if (isolated) middle -= isolatedPenalty[file], end -= isolatedPenalty[file], ++weak;
    if (backward) middle -= backwardPenalty[file], end -= backwardPenalty[file], ++weak;
    if (connected) middle += CONNECTED_BONUS, end += CONNECTED_BONUS;
    if (candidate) {
      const i32 bonus = candidateBonus[relativeRank[c][p]];
      middle += bonus / 2;
      end += bonus;
    }
  }
  // Ends a shorter list with 0. A full list of 8 has no terminator.
  if (n < 8) entry.passedSquares[c][n] = 0;

  // Files without an own pawn leave the wing open for an attack.
  const u8 noPawn = entry.fileFlags[c];
  // Missing own pawns on h, g and f add 30, 30 and 20 to stormA; on a, b and c they add 20, 30 and
  // 20 to stormB. These are the same sums the pawnless entry uses.
  if (noPawn & 0x80) stormA += 30;
  if (noPawn & 0x40) stormA += 30;
  if (noPawn & 0x20) stormA += 20;
  if (noPawn & 0x01) stormB += 20;
  if (noPawn & 0x02) stormB += 30;
  if (noPawn & 0x04) stormB += 20;

  const i32 weakness = weakPawnPenalty[std::min(weak, 8)];
  entry.structureMiddle[c] = static_cast<i16>(middle - weakness);
  entry.structureEnd[c] = static_cast<i16>(end - weakness);
  entry.stormA[c] = static_cast<i16>(stormA);
  entry.stormB[c] = static_cast<i16>(stormB);
  entry.spaceCount[c] = static_cast<u8>(std::min(space, SPACE_LIMIT));
}

// Sorts the centre into classes from the d- and e-file pawn masks. Class 1 means at most one of
// the four masks is filled, and 5 means pawns in contact; otherwise the class depends on blocked
// files.
u8 CentreClass(const cPosition& position) {
  const unsigned whiteD = position.pawnFiles(WHITE)[3], whiteE = position.pawnFiles(WHITE)[4];
  const unsigned blackD = position.pawnFiles(BLACK)[3], blackE = position.pawnFiles(BLACK)[4];
  const int t = (whiteD != 0) + (whiteE != 0) + (blackD != 0) + (blackE != 0);
  if (t <= 1) return 1;
  // A white pawn on rank 2..6 of one centre file with a black pawn one rank
  // higher on the other: the pawns are in contact.
  constexpr unsigned ranks2to6 = 0x3E;
  // For example, a white pawn on d4 sets bit 3, which shifts to bit 4 and meets a black pawn on
  // e5, giving class 5.
  if ((((whiteD & ranks2to6) << 1) & blackE) != 0 || (((whiteE & ranks2to6) << 1) & blackD) != 0) return 5;
  // A file is blocked when a black pawn stands directly in front of a white pawn on it.
  const bool blockedD = ((whiteD << 1) & blackD) != 0;
  const bool blockedE = ((whiteE << 1) & blackE) != 0;
  if (t <= 3) return (blockedD || blockedE) ? 4 : 2;
  // With all four masks filled: no blocked file gives 6, one gives 4, both give 3.
  u8 centre = 6;
  if (blockedD) centre = 4;
  if (blockedE) centre = centre == 6 ? 4 : 3;
  return centre;
}

}  // namespace

// Passed means no enemy pawn on its own or a neighbouring file on any rank ahead.
bool IsPassedPawn(const cPosition& position, Square p, Colour c) {
  const u8* enemy = position.pawnFiles(c ^ 1);
  const int file = FileOf(p);
  return (ranksAheadMask[c][RankOf(p)] & (enemy[file - 1] | enemy[file] | enemy[file + 1])) == 0;
}

// A candidate needs its file ahead clear of pawns, at most one enemy pawn ahead on the
// neighbouring files, and an own pawn level with it or behind on one of them.
bool IsCandidatePasser(const cPosition& position, Square p, Colour c) {
  const u8* own = position.pawnFiles(c);
  const u8* enemy = position.pawnFiles(c ^ 1);
  const int file = FileOf(p), rank = RankOf(p);
  const unsigned ahead = ranksAheadMask[c][rank];
  if ((own[file] | enemy[file]) & ahead) return false;
  // The two neighbouring files are summed, so one enemy pawn on each already rules the pawn out.
  if (popCount[enemy[file - 1] & ahead] + popCount[enemy[file + 1] & ahead] >= 2) return false;
  return ((own[file - 1] | own[file + 1]) & ((1u << rank) | RanksBehind(c, rank))) != 0;
}

// Resets the whole entry first, so nothing from an earlier structure in the same slot survives.
void AnalysePawns(const cPosition& position, PawnHashEntry& entry) {
  entry = PawnHashEntry{};
  entry.pawnKey = position.pawnKey;
  // Must come before AnalyseColour, which only clears bits.
  entry.fileFlags[WHITE] = entry.fileFlags[BLACK] = NO_PAWN_FILES;
  AnalyseColour(position, WHITE, entry);
  AnalyseColour(position, BLACK, entry);
  entry.centreClass = CentreClass(position);
}
