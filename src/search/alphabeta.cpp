/*
 * Searches one node with alpha-beta and keeps the killer, history and good/bad counters that
 * cut-offs feed. AlphaBetaSearch evaluates, probes the transposition table and tablebases, may try
 * a verified null move or a shallower search for a first move, then orders the moves and loops
 * over them with pruning, reductions and re-searches, offering the rest to idle threads through
 * Split. It reads stack[ply - 1] and fills stack[ply + 1], so ply must be at least 1.
 */
#include "search/alphabeta.h"

#include <algorithm>
#include <utility>

#include "board/engine_params.h"
#include "board/make_move.h"
#include "eval/endgame.h"
#include "search/draw.h"
#include "search/hash.h"
#include "search/node.h"
#include "search/order.h"
#include "search/pruning.h"
#include "search/quiescence.h"
#include "search/split.h"
#include "search/score.h"
#include "search/search_globals.h"
#include "search/threads.h"
#include "tablebases/nalimov.h"

namespace {

// The row is the moving piece's board code minus one, clamped to 0..13 so any code picks a real
// row (code 0 gives row 0); the column is the target square.
ButterflyCounter& CounterOf(const cPosition& position, MoveCode move) {
  const int code = position.board()[MoveFrom(move)];
  return butterflyCounters[std::clamp(code - 1, 0, 13)][ToSquare64(MoveTo(move))];
}

// Saturates at 0xFFFFFFFF instead of wrapping to zero.
void Increment(std::atomic<u32>& counter) {
  u32 value = counter.load(std::memory_order_relaxed);
  if (value != 0xFFFFFFFFu) counter.store(value + 1, std::memory_order_relaxed);
}

}  // namespace

// Only quiet moves touch history and killers: a new one becomes killer1 and pushes the old one to
// killer2, a repeat of killer1 changes nothing. A score of mate in ply + 1 makes any move, capture
// included, the mate killer.
void UpdateKillersHistory(SearchStackEntry* stack, int ply, MoveCode move, Colour colour, i32 depth, i32 score) {
  SearchStackEntry& e = stack[ply];
  if (IsQuietMove(move)) {
    AddHistory(colour, move, depth);
    if (move != e.killer1) {
      e.killer2 = e.killer1;
      e.killer1 = move;
    }
  }
  if (score == MateIn(ply + 1)) e.mateKiller = move;
}

void CountGoodMove(const cPosition& position, MoveCode move) { Increment(CounterOf(position, move).good); }
void CountBadMove(const cPosition& position, MoveCode move) { Increment(CounterOf(position, move).bad); }

// Captures and a missing best move count nothing; otherwise the best move is good and each quiet
// move tried before the last entry, taken as the cut-off move, is bad.
void CountCutOff(const cPosition& position, MoveCode best, const MoveCode* tried, int triedCount) {
  if (best == MOVE_NONE || !IsQuietMove(best)) return;
  CountGoodMove(position, best);
  for (int i = 0; i + 1 < triedCount; ++i)
    if (IsQuietMove(tried[i])) CountBadMove(position, tried[i]);
}

// Returns the score for the side to move; a stopped thread, or no legal move out of check, gives
// 0, and no evasion in check gives mated at this ply.
i32 AlphaBetaSearch(cPosition& position, SearchStackEntry* stack, int ply, i32 alpha, i32 beta, i32 depth,
                    bool followPv, bool nullAllowed, int thread) {
  SearchStackEntry& e = stack[ply];
  SearchStackEntry& parent = stack[ply - 1];
  SearchStackEntry& child = stack[ply + 1];
  const bool pvNode = beta - alpha > 1;
  const Colour side = static_cast<Colour>(position.sideToMove);
  const Colour opp = side ^ 1;
  e.pv[ply] = MOVE_NONE;

  if (ThreadStopped(thread)) return 0;
  // Nothing found here can beat mate in ply + 1, so an alpha above it stands.
  if (alpha > MateIn(ply + 1)) return alpha;
  if (ply >= MAX_PLY) return Evaluate(position, e.evalTerms, thread);
  if (depth < ONE_PLY) {
    threadCounters[thread].qsearchNodes = 0;
    return Quiescence(position, stack, ply, alpha, beta, depth, followPv, ply, thread);
  }
  if (IsDraw(position)) return DRAW_SCORE;

  // Evaluated before the table probe: the work overlaps the load of the
  // bucket prefetched after the move, and it is wasted only on a cut-off.
  if (!e.evalDone) {
    e.staticEval = Evaluate(position, e.evalTerms, thread);
    e.evalDone = true;
  }

  // Transposition table. A PV node keeps its window; below a reduced move a
  // raised alpha is not trusted, so that the reduced search stays honest.
  const i32 entryAlpha = alpha, entryBeta = beta;
  MoveCode hashMove = 0;
  bool mateThreat = false;
  // Probe may narrow the window from a stored bound, down to alpha >= beta, and fills hashMove and
  // mateThreat.
  theHash.Probe(position, alpha, beta, depth, hashMove, mateThreat, nullAllowed);
  if (pvNode || (parent.reduced && alpha > entryAlpha)) {
    alpha = entryAlpha;
    beta = entryBeta;
  }
  if (alpha >= beta) {
    // Left for a parent that searched a null move: it reads this as the threat.
    e.currentMove = hashMove ? hashMove : MOVE_NONE;
    return alpha;
  }
  // If alpha still equals this at the end, no move raised it and the node is stored as an upper
  // bound.
  const i32 nodeAlpha = alpha;

  // On the principal variation the line kept in stack[0].pv supplies the first move, else the hash
  // move.
  MoveCode firstMove = followPv ? stack[0].pv[ply] : MOVE_NONE;
  if (firstMove == MOVE_NONE && hashMove != 0) firstMove = hashMove;

  NodeEntry(position, stack, ply, thread);

  // Knowledge test after a reduced move: a change that the reduction may
  // hide makes the move fail high in the parent, which then searches it fully.
  const i32 ksDiff = e.evalTerms.kingSafety[side] - parent.evalTerms.kingSafety[side];
  const bool knowledge = (engineParams.reduceOn & 1) != 0;
  // E.g. with parent alpha 30 the child window is (-31, -30); returning -31 gives the parent 31,
  // above 30, so it searches the move again at full depth.
  if (parent.reduced && knowledge) {
    if (ksDiff <= -128 || e.evalTerms.passedPawns[opp] - parent.evalTerms.passedPawns[opp] >= 64 ||
        e.evalTerms.kingSafety[opp] - parent.evalTerms.kingSafety[opp] >= 128 ||
        e.evalTerms.passedPawns[side] - parent.evalTerms.passedPawns[side] <= -64)
      return alpha;
  }

  if (theNalimov.maxMen > 0) {
    i32 score = 0;
    if (theNalimov.Probe(position, score, ply)) return score;
  }

  // Null move.
  if (nullAllowed && !e.inCheck && !mateThreat && e.staticEval >= beta && position.material[WHITE] > 0 &&
      position.material[BLACK] > 0 && !IsPawnEnding(position) &&
      (position.pieceCount[side][PAWN] > 0 || position.material[side] > 1280)) {
    if (!pvNode && StaticNullMovePrune(position, stack, ply, depth, beta, ksDiff)) return beta;
    const i32 reduction = NullMoveReduction(position);
    MoveUndo undo;
    MakeNullMove(position, undo);
    PrefetchNode(position);
    // The null move's child reuses this node's move buffer, still empty because moves are
    // generated later.
    child.moves = e.moves;
    child.movesLimit = e.movesLimit;
    e.currentMove = MOVE_NULL;
    child.evalDone = false;
    // Zero window at beta, depth cut by reduction + 1 plies: reduction 2 at 8 plies leaves the
    // child 5.
    const i32 s = -AlphaBetaSearch(position, stack, ply + 1, -beta, 1 - beta, depth - (reduction + 1) * ONE_PLY, false,
                                   false, thread);
    UnmakeNullMove(position, undo);
    if (s >= beta) {
      // Trusted below 7 plies or with more than 3072 material for the side to move; otherwise this
      // node, 6 plies shallower and without null move, must reach beta too, though s is what is
      // returned.
      if (depth < 7 * ONE_PLY || position.material[side] > 3072) return s;
      const i32 verified = AlphaBetaSearch(position, stack, ply, alpha, beta, depth - 6 * ONE_PLY, false, false, thread);
      if (verified >= beta) return s;
    } else {
      // Being mated within two plies after passing is a mate threat, which turns off futility and
      // splitting here and goes to MoveExtension and the table.
      mateThreat = s <= MatedIn(ply + 2);
      const MoveCode threat = child.currentMove;
      if (parent.reduced && depth <= engineParams.threatDepth &&
          ThreatConnected(position, parent.currentMove, threat))
        return alpha;
    }
  }

  // Internal iterative deepening for a move to start with.
  if (firstMove == MOVE_NONE && ((pvNode && depth > 3 * ONE_PLY) || (depth > 6 * ONE_PLY && e.staticEval > alpha - 512))) {
    // A search 2 plies shallower leaves its best move in e.pv[ply]; a mate score beyond the window
    // is final.
    const i32 v = AlphaBetaSearch(position, stack, ply, alpha, beta, depth - 2 * ONE_PLY, false, false, thread);
    if (v >= std::max(beta, MATE_FOUND) || v < std::min(alpha, -MATE_FOUND)) return v;
    firstMove = e.pv[ply];
  }

  if (!MoveRoomLeft(e)) return e.staticEval;
  MoveEntry* end;
  // The first move is taken without ordering the others: the exchange keys
  // of most captures wait until it has failed to cut off.
  MoveEntry* firstEntry = nullptr;
  if (e.inCheck) {
    end = GenerateEvasions(position, e.moves);
    SetChildMoves(stack, ply, end);
    e.evasionCount = static_cast<u32>(end - e.moves);
    if (e.evasionCount == 0) return MatedIn(ply);
    OrderMoves(position, stack, ply, firstMove);
  } else {
    end = GenerateMoves(position, e.moves);
    SetChildMoves(stack, ply, end);
    if (firstMove != MOVE_NONE && firstMove != MOVE_NULL)
      firstEntry = OrderMovesFirstApart(position, stack, ply, firstMove);
    else
      OrderMoves(position, stack, ply, firstMove);
  }
  bool keysPending = firstEntry != nullptr;

  // After a reduced move that is no recapture, a static evaluation at most alpha + 256 and below
  // the parent's negated one fails low, so the parent searches that move fully.
  if (knowledge && parent.reduced && !e.recapture && e.staticEval <= alpha + 256 &&
      e.staticEval < -parent.staticEval)
    return alpha;

  i32 bestScore = -SCORE_INFINITE;
  // With both sides' material at 6144 or less the margins double.
  const bool futility = depth <= 3 * ONE_PLY && FutilityScope(pvNode) && !e.inCheck && e.staticEval > -4608 &&
                        MovePromotion(position.lastMove) == 0 && !mateThreat;
  i32 margin1 = engineParams.futilityMargin1, margin2 = engineParams.futilityMargin2;
  if (position.material[WHITE] + position.material[BLACK] <= 6144) {
    margin1 *= 2;
    margin2 *= 2;
  }
  const bool lateMoveReduction = engineParams.lateMoveReduction != 2;

  MoveCode triedMoves[MAX_MOVES];
  int triedCount = 0;
  i32 movesSearched = 0;
  MoveEntry* cursor = e.moves;
  while (alpha < beta) {
    // The stop is tested before each search, not at each pick: it is raised
    // by the poll at a node's entry (or by another thread), and a move that
    // is skipped changes nothing that a stopped node would keep.
    if (cursor >= child.moves) break;
    MoveCode move;
    if (firstEntry) {
      // Where the pick would put it: no other key reaches the first move's.
      std::swap(*firstEntry, *cursor);
      firstEntry = nullptr;
      move = (cursor++)->move;
    } else {
      if (keysPending) {
        FinishCaptureKeys(position, cursor, child.moves);
        keysPending = false;
      }
      move = PickNextMove(cursor, child.moves, movesSearched < 16);
      if (move == 0) break;
    }

    if (IsLegalMove(position, move)) {
      ++movesSearched;
      if (triedCount < MAX_MOVES) triedMoves[triedCount++] = move;

      // The check test, the dearest, only for a move that would be pruned.
      if (futility && !(MovePiece(move) == PAWN && relativeRank[side][MoveTo(move)] >= 5)) {
        // Pawn moves to relative rank 5 or beyond are never pruned here.
        bool prune = false;
        if (depth < 3 * ONE_PLY) {
          // E.g. alpha 100, static eval 0, gain 0, margin2 80: 0 < 20, so the move is pruned
          // unless it gives check.
          const i32 gain = MoveGain(position, move) + e.staticEval;
          prune = gain < alpha - margin2 || (depth < 2 * ONE_PLY && gain < alpha - margin1);
        }
        if (!prune) prune = movesSearched >= 2 && lateMoveReduction && HistoryPrune(position, move);
        // A pruned move still counts in movesSearched and triedMoves.
        if (prune && !GivesCheck(position, move)) continue;
      }

      if (ThreadStopped(thread)) break;
      e.currentMove = move;
      MoveUndo undo;
      MakeMove(position, move, undo);
      PrefetchNode(position);
      child.evalDone = false;
      const i32 ext = MoveExtension(position, e, mateThreat);
      const i32 newDepth = depth - ONE_PLY + ext;
      i32 s;
      if (movesSearched == 1) {
        s = -AlphaBetaSearch(position, stack, ply + 1, -beta, -alpha, newDepth, followPv, true, thread);
      } else {
        // From the fourth move on, an unextended reducible move at 2 plies or more first gets a
        // zero window at depth minus 2 plies; e.reduced lets the child run its knowledge tests.
        if (ext == 0 && movesSearched >= 4 && depth >= 2 * ONE_PLY && lateMoveReduction && CanReduce(position, pvNode, move)) {
          e.reduced = true;
          s = -AlphaBetaSearch(position, stack, ply + 1, -alpha - 1, -alpha, depth - 2 * ONE_PLY, false, true, thread);
          e.reduced = false;
        } else {
          // A fake fail-high sends an unreduced move straight to the full-depth zero-window
          // search.
          s = alpha + 1;
        }
        if (s > alpha) {
          s = -AlphaBetaSearch(position, stack, ply + 1, -alpha - 1, -alpha, newDepth, false, true, thread);
          // Only a score strictly inside the window is searched again with the full window.
          if (alpha < s && s < beta)
            s = -AlphaBetaSearch(position, stack, ply + 1, -beta, -alpha, newDepth, false, true, thread);
        }
      }
      UnmakeMove(position, move, undo);

      if (s > bestScore) {
        bestScore = s;
        if (s > alpha) {
          alpha = s;
          UpdatePv(stack, ply);
          if (s >= beta) UpdateKillersHistory(stack, ply, move, side, depth, s);
        }
      }
    }

    // Split test, after a searched or an illegal move.
    if (engineParams.maxCpus > 1 && movesSearched >= 1) {
      if (alpha >= beta) break;
      if (depth >= engineParams.minimumTreeSplitDepth * ONE_PLY && !mateThreat &&
          searchProgress.iterationDepth.load(std::memory_order_relaxed) <= MAX_PLY && IdleWorkerExists(thread)) {
        if (keysPending) {
          // Helpers share the rest of the list, so its capture keys must be final first.
          FinishCaptureKeys(position, cursor, child.moves);
          keysPending = false;
        }
        // Gets alpha, beta, bestScore and movesSearched by address to update them; true ends this
        // node's loop.
        if (Split(position, stack, ply, &alpha, &beta, pvNode, &bestScore, depth, &movesSearched, cursor, child.moves,
                  thread))
          break;
      }
    }
  }

  if (movesSearched == 0 || ThreadStopped(thread)) return 0;

  const MoveCode best = e.pv[ply];
  if (bestScore >= beta) {
    theHash.Store(position, bestScore, depth, best, BOUND_LOWER, mateThreat);
    CountCutOff(position, best, triedMoves, triedCount);
    return alpha;
  }
  if (alpha == nodeAlpha) {
    theHash.Store(position, bestScore, depth, 0, BOUND_UPPER, mateThreat);
    return alpha;
  }
  theHash.Store(position, bestScore, depth, best, BOUND_EXACT, mateThreat);
  return alpha;
}
