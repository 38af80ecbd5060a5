// The engine parameters: what the options become at every search start.
// Kept below the evaluation and the search, which read them; the option
// table writes them down from above.
#pragma once
#include "board/types.h"

struct EngineParameters {
  i32 kingSafetyWeight[2];
  i32 passedPawnsMiddle;
  i32 passedPawnsEnd;
  i32 pawnStructureMiddle;
  i32 pawnStructureEnd;
  i32 mobilityMiddle;
  i32 mobilityEnd;
  i32 spaceWeight;
  i32 developmentWeight;
  i32 useBook;
  i32 staticEvalCache;
  i32 staticEvalCacheSize;
  i32 threatDepth;
  i32 staticNullMove;
  i32 staticPruningDepth;
  i32 lateMoveReduction;
  i32 reduceOn;
  i32 futilityPruning;
  i32 futilityMargin0;
  i32 futilityMargin1;
  i32 futilityMargin2;
  i32 checkExtension;
  i32 replayToCheckExtension1;
  i32 replayToCheckExtension2;
  i32 mateThreatExtension;
  i32 pawnOn7thRankExtension;
  i32 nullMoveReductionMiddle;
  i32 nullMoveReductionEnd;
  i32 checksInQuiescence;
  i32 hashQuiescence;
  i32 ponderAllowed;
  i32 chess960;
  i32 minimumTreeSplitDepth;
  i32 maxCpus;
  i32 multiPvLines;
};

// All zero until the first search applies the options.
extern EngineParameters engineParams;
