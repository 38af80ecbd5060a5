#include "engine.h"

#include <unistd.h>

#include <cstdlib>

#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "book/book.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "platform/output.h"
#include "search/hash.h"
#include "search/threads.h"
#include "uci/options.h"
#include "uci/uci.h"

namespace {
const u32 MERSENNE_KEY[4] = {0x123, 0x234, 0x345, 0x456};
}

void InitEngine() {
  InitThreads();
  InitPopCount();
  InitRelativeRank();
  MersenneSeedByArray(MERSENNE_KEY, 4);
  InitZobrist();
  InitBlackPieceSquare();
  InitAttackTable();
  InitKingDistance();
  if (!theHash.Resize(32)) FatalError("Out of memory for the transposition table");
  InitKingSafety();
  theOptions.DeclareTuningKeys();
  theOptions.DeclareUciOptions();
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

void FatalError(const char* message) {
  Print("*** %s\n", message);
  ::_exit(1);
}
