// The predicates with which the search prunes, reduces and extends.
#pragma once
#include "board/engine_params.h"
#include "board/position.h"
#include "search/search_stack.h"

// Whether futility and delta pruning act at this node: everywhere, outside
// PV nodes, or nowhere, as the FUTILITY_PRUNING option says.
inline bool FutilityScope(bool pvNode) {
  return engineParams.futilityPruning == 0 || (engineParams.futilityPruning == 1 && !pvNode);
}

// Can `colour` win at least `margin` (1/256 pawn) at once?
bool ThreatExists(const cPosition& position, Colour colour, i32 margin);
// Has the threat found after a null move to do with the opponent's last move?
bool ThreatConnected(const cPosition& position, MoveCode lastMove, MoveCode threat);
// Null-move reduction in plies.
i32 NullMoveReduction(const cPosition& position);
// Prune the node at once with the score beta?
bool StaticNullMovePrune(const cPosition& position, const SearchStackEntry* stack, int ply, i32 depth, i32 beta,
                         i32 kingSafetyChange);
// Skip this late quiet move (asked before it is made)?
bool HistoryPrune(const cPosition& position, MoveCode move);
// May this move be searched reduced (asked after it is made)?
bool CanReduce(const cPosition& position, bool pvNode, MoveCode move);
// Extension in 1/60 ply of entry.currentMove, just made; also kept in entry.extension.
i32 MoveExtension(const cPosition& position, SearchStackEntry& entry, bool mateThreat);
