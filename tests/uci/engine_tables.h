// The start-up steps the command handlers need, without the worker threads.
#pragma once
#include "board/fen.h"
#include "board/init.h"
#include "board/position.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "uci/options.h"
#include "uci/uci.h"

inline void EnsureEngineTables() {
  static bool done = false;
  if (done) return;
  done = true;
  AllocPawnTables(MAX_PAWN_TABLES);
  InitBoardTables();
  InitKingSafety();
  if (theOptions.Count() == 0) {
    theOptions.DeclareTuningKeys();
    theOptions.DeclareUciOptions();
  }
  SetFen(UCI_START_FEN);
}
