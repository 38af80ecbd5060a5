/*
 * Runs the quiescence search. It stands pat on the static eval, then searches captures, or all
 * evasions when in check, then quiet checks while the check phase is on, losing a ply of depth
 * each step. The check phase also gates the table probe and store, so deeper nodes use no table.
 * Most paths return alpha; the stand-pat cut returns the static eval.
 */
#include "search/quiescence.h"

#include <algorithm>

#include "board/engine_params.h"
#include "board/exchange.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/draw.h"
#include "search/hash.h"
#include "search/node.h"
#include "search/order.h"
#include "search/pruning.h"
#include "search/score.h"
#include "search/threads.h"

namespace {

// Once the thread's quiescence node counter reaches this, no more quiet checks are tried.
constexpr u32 QUIESCENCE_CHECK_NODES = 400;
// Checks are tried only while alpha is below 1536, six pawns at 256 each.
constexpr i32 CHECK_ALPHA_LIMIT = 1536;

}  // namespace

i32 Quiescence(cPosition& position, SearchStackEntry* stack, int ply, i32 alpha, i32 beta, i32 depth, bool followPv,
               int checkPly, int thread) {
  SearchStackEntry& e = stack[ply];
  SearchStackEntry& child = stack[ply + 1];
  const bool pvNode = beta - alpha > 1;
  e.pv[ply] = MOVE_NONE;
  NodeEntry(position, stack, ply, thread);

  if (ThreadStopped(thread)) return 0;
  // Even a mate at the next ply could not beat alpha.
  if (alpha > MateIn(ply + 1)) return alpha;
  if (ply >= MAX_PLY) return Evaluate(position, e.evalTerms, thread);
  if (IsDraw(position)) return DRAW_SCORE;

  const u32 passageNodes = ++threadCounters[thread].qsearchNodes;
  auto checkPhaseOn = [&] {
    // Example: with checksInQuiescence 1 only depth 0, the first quiescence ply, passes the depth
    // test.
    return ply <= checkPly && passageNodes < QUIESCENCE_CHECK_NODES && depth > -ONE_PLY * engineParams.checksInQuiescence &&
           alpha < CHECK_ALPHA_LIMIT;
  };
  bool checkPhase = checkPhaseOn();
  const i32 callAlpha = alpha;

  // Evaluated before the table probe: the work overlaps the load of the
  // bucket prefetched after the move.
  if (!e.evalDone) {
    e.staticEval = Evaluate(position, e.evalTerms, thread);
    e.evalDone = true;
  }
  MoveCode hashMove = 0;
  if (checkPhase && engineParams.hashQuiescence) {
    bool mateThreat = false, nullAllowed = true;
    const i32 entryAlpha = alpha, entryBeta = beta;
    theHash.Probe(position, alpha, beta, 0, hashMove, mateThreat, nullAllowed);
    // At PV nodes the bounds the probe narrowed are restored, so the line is searched in full;
    // only other nodes may cut on the entry.
    if (pvNode) {
      alpha = entryAlpha;
      beta = entryBeta;
    } else if (alpha >= beta) {
      e.currentMove = hashMove ? hashMove : MOVE_NONE;
      return alpha;
    }
  }

  MoveCode firstMove = followPv ? stack[0].pv[ply] : MOVE_NONE;
  // When following the PV, the PV move takes precedence over the table move.
  if (firstMove == MOVE_NONE && hashMove != 0) firstMove = hashMove;
  if (!MoveRoomLeft(e)) return e.staticEval;

  const Colour side = static_cast<Colour>(position.sideToMove);
  i32 best;
  MoveEntry* end;
  if (e.inCheck) {
    end = GenerateEvasions(position, e.moves);
    SetChildMoves(stack, ply, end);
    if (end == e.moves) return MatedIn(ply);
    e.evasionCount = static_cast<u32>(end - e.moves);
    if (e.evasionCount == 1) {
      checkPly += 2;   // a forced reply: look at checks two plies deeper
      checkPhase = checkPhaseOn();
    }
    best = -SCORE_INFINITE;
  } else {
    // Stand pat: the side to move may decline every capture.
    if (e.staticEval >= beta) return e.staticEval;
    alpha = std::max(alpha, e.staticEval);
    best = e.staticEval;
    end = GenerateCaptures(position, e.moves);
    SetChildMoves(stack, ply, end);
  }
  OrderCaptures(position, stack, ply, firstMove);

  // Delta pruning stays off when the static eval is at or below -4608, right after a promotion,
  // and when the side has no material.
  const bool deltaPruning = FutilityScope(pvNode) && e.staticEval > -4608 && MovePromotion(position.lastMove) == 0 &&
                            position.material[side] > 0;
  const i32 totalMaterial = position.material[WHITE] + position.material[BLACK];
  // The margin is 2304 (nine pawns) when one side has at most 256 in a small total. It is the
  // futility margin above 6144 in all, and twice that margin otherwise.
  i32 margin = 2304;
  if (totalMaterial > 6144) margin = engineParams.futilityMargin0;
  else if (position.material[WHITE] > 256 && position.material[BLACK] > 256) margin = 2 * engineParams.futilityMargin0;

  MoveEntry* cursor = e.moves;
  int count = 0;
  while (alpha < beta) {
    if (cursor >= end) break;
    // Only the first four searched moves are picked by best key; after them the list is taken in
    // its stored order.
    const MoveCode move = PickNextMove(cursor, end, count < 4);
    if (move == 0) break;
    // A non-promotion is skipped when its gain cannot lift the static eval to within the margin of
    // alpha, unless it is a check the check phase would want.
    if (deltaPruning && MovePromotion(move) == 0 && MoveGain(position, move) + e.staticEval < alpha - margin &&
        !(checkPhase && alpha < CHECK_ALPHA_LIMIT && GivesCheck(position, move)))
      continue;
    if (!IsLegalMove(position, move)) continue;
    // Outside check, a capture by a more valuable piece is dropped when the exchange loses;
    // evasions are all kept.
    if (!e.inCheck && pieceValue[MovePiece(move)] > pieceValue[MoveCaptured(move)] &&
        !ExchangeAtLeast(position, MoveFrom(move), MoveTo(move), 0))
      continue;
    if (ThreadStopped(thread)) break;
    ++count;
    e.currentMove = move;
    MoveUndo undo;
    MakeMove(position, move, undo);
    PrefetchNode(position);
    child.evalDone = false;
    // Only the first searched child keeps following the PV.
    const i32 s = -Quiescence(position, stack, ply + 1, -beta, -alpha, depth - ONE_PLY, followPv && count == 1, checkPly,
                              thread);
    UnmakeMove(position, move, undo);
    if (s > best) {
      best = s;
      if (s > alpha) {
        alpha = s;
        UpdatePv(stack, ply);
      }
    }
  }

  if (checkPhase && alpha < CHECK_ALPHA_LIMIT && alpha < beta && !e.inCheck) {
    // Quiet checks overwrite the capture list in the same buffer, which is no longer needed.
    end = GenerateQuietChecks(position, e.moves);
    SetChildMoves(stack, ply, end);
    OrderMoves(position, stack, ply, firstMove);
    cursor = e.moves;
    int checks = 0;
    while (alpha < beta) {
      if (cursor >= end) break;
      const MoveCode move = PickNextMove(cursor, end, checks < 4);
      if (move == 0) break;
      if (!IsLegalMove(position, move)) continue;
      // The checker must not be lost: onto an empty square the exchange is at
      // most 0, so "not 0" is "below 0".
      if (!ExchangeAtLeast(position, MoveFrom(move), MoveTo(move), 0)) continue;
      if (ThreadStopped(thread)) break;
      ++checks;
      e.currentMove = move;
      MoveUndo undo;
      MakeMove(position, move, undo);
      PrefetchNode(position);
      child.evalDone = false;
      const i32 s = -Quiescence(position, stack, ply + 1, -beta, -alpha, depth - ONE_PLY, followPv && checks == 1,
                                checkPly, thread);
      UnmakeMove(position, move, undo);
      if (s > best) {
        best = s;
        if (s > alpha) {
          alpha = s;
          UpdatePv(stack, ply);
        }
      }
    }
  }

  if (ThreadStopped(thread)) return 0;

  if (checkPhase && engineParams.hashQuiescence) {
    // A cut-off stores a lower bound with the line's move. An unraised alpha stores an upper bound
    // without a move, and anything else stores an exact score.
    if (best >= beta) theHash.Store(position, best, 0, e.pv[ply], BOUND_LOWER, false);
    else if (alpha == callAlpha) theHash.Store(position, best, 0, 0, BOUND_UPPER, false);
    else theHash.Store(position, best, 0, e.pv[ply], BOUND_EXACT, false);
  }
  return alpha;
}
