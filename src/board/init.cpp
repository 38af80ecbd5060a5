/*
 * Builds every board table once per process through std::call_once, so repeated or concurrent
 * callers wait for that one run; a fixed seed array seeds the generator the same way on every run.
 */
#include "board/init.h"

#include <mutex>

#include "board/position.h"
#include "board/zobrist.h"

void InitBoardTables() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitPopCount();
    InitRelativeRank();
    static const u32 seedKey[4] = {0x123, 0x234, 0x345, 0x456};
    MersenneSeedByArray(seedKey, 4);
    InitZobrist();
    InitBlackPieceSquare();
    InitAttackTable();
    InitKingDistance();
    SetCastlingGeometry(kingHomeFile, kingRookHomeFile, queenRookHomeFile);
  });
}
