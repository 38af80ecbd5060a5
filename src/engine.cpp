#include "engine.h"

#include <cstdlib>

#include "board/fen.h"
#include "board/init.h"
#include "book/book.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "platform/fatal_error.h"
#include "search/hash.h"
#include "search/threads.h"
#include "uci/options.h"
#include "uci/uci.h"

void InitEngine() {
  InitThreads();
  InitBoardTables();   // population counts, ranks, seeding, keys, board tables
  InitKingSafety();
  theOptions.DeclareTuningKeys();
  theOptions.DeclareUciOptions();
  // An option table too small for the declarations cannot run the engine.
  if (theOptions.Overflowed()) QuitEngine();
  // The configuration file's keys set the options of the same names, once
  // and silently: nothing may reach the GUI before its "uci".
  theOptions.ApplyConfigFile();
  // A "go" or "position ... moves" before any "uci" or "position" starts
  // from the initial position.
  SetFen(UCI_START_FEN);
}

void QuitEngine() {
  theBook.CloseFiles();
  StopThreads();
  theHash.Release();
  FreePawnTables();
  std::exit(0);
}
