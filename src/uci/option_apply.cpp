// Turning the option texts into engine parameters at every search start.
#include <cstring>
#include <memory>

#include "board/engine_params.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "platform/fatal_error.h"
#include "search/hash.h"
#include "tablebases/nalimov.h"
#include "uci/options.h"

namespace {

// "ALL" 0, "NON_PV" 1, anything else 2; compared as whole texts.
i32 PruningScope(const char* text) {
  if (std::strcmp(text, "ALL") == 0) return 0;
  if (std::strcmp(text, "NON_PV") == 0) return 1;
  return 2;
}

i32 ReductionBasis(const char* text) {
  // This is a prefix test, so the longer name must be checked first; "KNOWLEDGE_AND_HISTORY" also
  // starts with "KNOWLEDGE" and would otherwise give 1.
  if (std::strncmp(text, "KNOWLEDGE_AND_HISTORY", 21) == 0) return 3;
  if (std::strncmp(text, "KNOWLEDGE", 9) == 0) return 1;
  return 2;
}

}  // namespace

// Only fills p from the option texts; the live parameters and the defaults both go through here.
void cOptions::ReadParameters(Colour sideToMove, EngineParameters& p) const {
  // The two weights are indexed relative to the side to move: AGGRESSIVENESS sets the opponent's
  // slot and COWARDICE sets the mover's own slot.
  p.kingSafetyWeight[sideToMove ^ 1] = PercentageFactor(IntegerOf("AGGRESSIVENESS"));
  p.kingSafetyWeight[sideToMove] = PercentageFactor(IntegerOf("COWARDICE"));
  p.passedPawnsMiddle = PercentageFactor(IntegerOf("PASSED_PAWNS_MIDDLE"));
  p.passedPawnsEnd = PercentageFactor(IntegerOf("PASSED_PAWNS_END"));
  p.pawnStructureMiddle = PercentageFactor(IntegerOf("PAWN_STRUCTURE_MIDDLE"));
  p.pawnStructureEnd = PercentageFactor(IntegerOf("PAWN_STRUCTURE_END"));
  p.mobilityMiddle = PercentageFactor(IntegerOf("MOBILITY_MIDDLE"));
  p.mobilityEnd = PercentageFactor(IntegerOf("MOBILITY_END"));
  p.spaceWeight = PercentageFactor(IntegerOf("SPACE"));
  p.developmentWeight = PercentageFactor(IntegerOf("DEVELOPMENT"));
  p.staticEvalCache = BooleanOf("STATIC_EVAL_CACHE");
  p.staticEvalCacheSize = IntegerOf("STATIC_EVAL_CACHE_SIZE");
  p.staticNullMove = BooleanOf("NULLMOVE");
  // Depth options are scaled by 60, so an option value of 3 becomes 180.
  p.staticPruningDepth = IntegerOf("STATIC_PRUNING_DEPTH") * 60;
  p.lateMoveReduction = PruningScope(TextOf("LATE_MOVE_REDUCTION"));
  p.reduceOn = ReductionBasis(TextOf("REDUCE_ON"));
  p.futilityPruning = PruningScope(TextOf("FUTILITY_PRUNING"));
  p.futilityMargin0 = PercentageFactor(IntegerOf("FUTILITY_MARGIN0"));
  p.futilityMargin1 = PercentageFactor(IntegerOf("FUTILITY_MARGIN1"));
  p.futilityMargin2 = PercentageFactor(IntegerOf("FUTILITY_MARGIN2"));
  p.nullMoveReductionMiddle = IntegerOf("NULL_MOVE_REDUCTION_MIDDLE");
  p.nullMoveReductionEnd = IntegerOf("NULL_MOVE_REDUCTION_END");
  p.checkExtension = IntegerOf("CHECK_EXTENSION");
  p.replayToCheckExtension1 = IntegerOf("REPLAY_TO_CHECK_EXTENSION_1");
  p.replayToCheckExtension2 = IntegerOf("REPLAY_TO_CHECK_EXTENSION_2");
  p.mateThreatExtension = IntegerOf("MATE_THREAT_EXTENSION");
  p.pawnOn7thRankExtension = IntegerOf("PAWN_ON_7TH_RANK_EXTENSION");
  p.threatDepth = IntegerOf("THREAT_DEPTH") * 60;
  p.checksInQuiescence = IntegerOf("CHECKS_IN_QUIESCENCE_SEARCH");
  p.hashQuiescence = BooleanOf("HASH_QUIESCENCE_SEARCH");

  p.maxCpus = IntegerOf("Max CPUs");
  p.minimumTreeSplitDepth = IntegerOf("MINIMUM_TREE_SPLIT_DEPTH");
  p.ponderAllowed = BooleanOf("Ponder");
  p.chess960 = BooleanOf("UCI_Chess960");
  p.multiPvLines = IntegerOf("MultiPV");
  p.useBook = BooleanOf("OwnBook");
}

// Fills the global parameters, then brings the pawn tables, book, hash, tablebase settings and
// eval cache in line with them.
void cOptions::ApplyOptions(Colour sideToMove) {
  EngineParameters& p = engineParams;
  ReadParameters(sideToMove, p);

  // The pawn tables are reallocated only when the CPU count has changed, and running out of memory
  // ends the program.
  if (p.maxCpus != pawnTableCount) {
    if (!AllocPawnTables(p.maxCpus)) FatalError("Out of memory for the pawn hash tables");
    pawnTableCount = p.maxCpus;
  }

  // While OwnBook is on, the book file is opened again at every call.
  if (p.useBook) theBook.Open(TextOf("BookFile"));

  // Out of memory keeps the table that is there; the search goes on with it.
  theHash.Resize(static_cast<u32>(IntegerOf("Hash")));

  theNalimov.SetPathAndCache(TextOf("NalimovPath"), static_cast<u32>(IntegerOf("NalimovCache")));

  // The option is reset to "false" before clearing, so the hash is cleared once and not again at
  // the next search start.
  if (BooleanOf("Clear Hash")) {
    SetOptionText("Clear Hash", "false");
    theHash.Clear();
  }

  ResizeEvalCache();
}

// Returns the parameters given by the declared option defaults, not by the current settings. The
// default table is built once, on the first call.
EngineParameters DefaultEngineParameters(Colour rootSide) {
  // Building a table clears the running parameters; the engine's own must
  // survive this private copy.
  static const std::unique_ptr<cOptions> defaults = [] {
    const EngineParameters running = engineParams;
    auto table = std::make_unique<cOptions>();
    table->DeclareTuningKeys();
    table->DeclareUciOptions();
    engineParams = running;
    return table;
  }();
  // A fresh value-initialised set, so any field ReadParameters does not set keeps its initial
  // value.
  EngineParameters p{};
  defaults->ReadParameters(rootSide, p);
  return p;
}
