// The start-up steps the command handlers need, without the worker threads.
#pragma once
#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "uci/options.h"
#include "uci/uci.h"

inline void EnsureEngineTables() {
  static bool done = false;
  if (done) return;
  done = true;
  static const u32 key[4] = {0x123, 0x234, 0x345, 0x456};
  AllocPawnTables(MAX_PAWN_TABLES);
  InitPopCount();
  InitRelativeRank();
  MersenneSeedByArray(key, 4);
  InitZobrist();
  InitBlackPieceSquare();
  InitAttackTable();
  InitKingDistance();
  InitKingSafety();
  if (theOptions.Count() == 0) {
    theOptions.DeclareTuningKeys();
    theOptions.DeclareUciOptions();
  }
  SetFen(UCI_START_FEN);
}
