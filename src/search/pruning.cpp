/*
 * Holds the tests that let the search prune, reduce and extend. ThreatExists asks whether one side
 * can win a margin at once. It walks that side's piece lists, but above a minor piece's value it
 * looks from the opponent's few valuable pieces back at their attackers through ThreatAgainst.
 * Both ways accept a cheap trade or fall back to ExchangeAtLeast. The history tests read the
 * butterfly counters by the piece code on the board, so HistoryPrune must be asked before the move
 * is made and CanReduce after it.
 */
#include "search/pruning.h"

#include <algorithm>
#include <cstdlib>

#include "board/engine_params.h"
#include "board/exchange.h"
#include "board/movegen.h"
#include "board/reach.h"
#include "eval/pawns.h"
#include "search/order.h"

namespace {

// Accepts codes 1 to 14 whose low three bits are neither 0 nor 7, that is 1 to 6 and 9 to 14;
// anything else reads as no piece.
bool IsPiece(int code) { return code >= 1 && code <= 14 && (code & 7) != 0 && (code & 7) != 7; }

// Value of what stands on `square` when it is a piece of `colour`, else 0.
i32 VictimValue(const cPosition& position, Square square, Colour colour) {
  int code = position.board()[square];
  return ColourOf(code) == colour ? pieceValue[code] : 0;
}

// A capture by a piece worth `attackerValue` is a threat when the victim is
// worth at least `margin` and either the trade or the exchange gains it.
bool CaptureThreat(const cPosition& position, Square from, Square to, Colour victims, i32 attackerValue, i32 margin,
                   bool exchangeOnly) {
  i32 value = VictimValue(position, to, victims);
  if (value < margin) return false;
  // Example: a victim worth 1280 taken by a knight (768) with margin 500 gains 512 by the trade
  // alone, so no exchange is computed.
  if (!exchangeOnly && value - attackerValue >= margin) return true;
  return ExchangeAtLeast(position, from, to, margin);
}

// A slider's value in the trade test; the queen's threats count only when
// the exchange wins the margin.
struct SliderKind {
  PieceType type;
  i32 value;
  bool exchangeOnly;
};
// The queen's value 0 is never read, because exchangeOnly skips the trade test.
constexpr SliderKind sliders[] = {{BISHOP, 768, false}, {ROOK, 1280, false}, {QUEEN, 0, true}};

// The counts are widened to 64 bits so that scaled comparisons such as good * 4 cannot overflow.
u64 Good(const ButterflyCounter& counter) { return counter.good.load(std::memory_order_relaxed); }
u64 Bad(const ButterflyCounter& counter) { return counter.bad.load(std::memory_order_relaxed); }

// Colour c's threats against the one piece of o on t, worth value (at least
// the margin): the attackers of t are found from the attack table's row for
// t instead of walking every attacker's steps.
bool ThreatAgainst(const cPosition& position, Colour c, i32 margin, Square t, i32 value) {
  const u8* board = position.board();
  const AttackEntry* toward = attackTable + 128 - t;   // toward[s] is AttackInfo(s, t)
  const int pawn = MakePieceCode(c, PAWN);
  for (const i32* d = pieceDirections[pawn]; *d; ++d) {
    // A pawn of c that captures along d reaches t from t - d.
    const Square s = t - *d;
    if (board[s] == pawn && (value - 256 >= margin || ExchangeAtLeast(position, s, t, margin))) return true;
  }
  const int knight = MakePieceCode(c, KNIGHT);
  for (Square s = position.next(ListHead(knight)); s < 120; s = position.next(s))
    if ((toward[s].kinds & attackBit[knight]) && (value - 768 >= margin || ExchangeAtLeast(position, s, t, margin)))
      return true;
  for (const SliderKind& kind : sliders) {
    const int code = MakePieceCode(c, kind.type);
    for (Square s = position.next(ListHead(code)); s < 120; s = position.next(s)) {
      const AttackEntry entry = toward[s];
      // The table only says this kind can reach t along entry.step; PathClear adds that nothing
      // stands between.
      if ((entry.kinds & attackBit[code]) == 0 || !PathClear(board, s, t, entry.step)) continue;
      if ((!kind.exchangeOnly && value - kind.value >= margin) || ExchangeAtLeast(position, s, t, margin))
        return true;
    }
  }
  // The king may take the piece only where o does not defend t.
  return (toward[position.KingSquare(c)].kinds & attackBit[MakePieceCode(c, KING)]) &&
         !IsSquareAttacked(position, t, c ^ 1);
}

}  // namespace

bool ThreatExists(const cPosition& position, Colour c, i32 margin) {
  // No gain can fall below a margin under 1, so any position counts.
  if (margin < 1) return true;
  const Colour o = c ^ 1;
  const u8* board = position.board();

  // Above a minor piece's value only rooks, queens and the king can be
  // worth the margin: look from those few victims at their attackers.
  if (margin > 768) {
    // A pawn of c on relative rank 6 counts as a promotion threat, whatever the margin.
    for (int node = position.next(ListHead(MakePieceCode(c, PAWN))); node < 120; node = position.next(node))
      if (relativeRank[c][node] == 6) return true;
    // The loop scans victims from the king down to the rook and stops at the first kind worth less
    // than the margin, skipping every kind after it.
    for (PieceType type = KING; type >= ROOK; --type) {
      const int code = MakePieceCode(o, type);
      if (pieceValue[code] < margin) break;
      for (Square t = position.next(ListHead(code)); t < 120; t = position.next(t))
        if (ThreatAgainst(position, c, margin, t, pieceValue[code])) return true;
    }
    return false;
  }

  for (int node = position.next(ListHead(MakePieceCode(c, PAWN))); node < 120; node = position.next(node)) {
    const Square s = node;
    if (relativeRank[c][s] == 6) return true;
    for (const i32* d = pieceDirections[MakePieceCode(c, PAWN)]; *d; ++d)
      if (CaptureThreat(position, s, s + *d, o, 256, margin, false)) return true;
  }
  for (int node = position.next(ListHead(MakePieceCode(c, KNIGHT))); node < 120; node = position.next(node))
    for (const i32* d = pieceDirections[MakePieceCode(c, KNIGHT)]; *d; ++d)
      if (CaptureThreat(position, node, node + *d, o, 768, margin, false)) return true;

  for (const SliderKind& kind : sliders) {
    const int code = MakePieceCode(c, kind.type);
    for (int node = position.next(ListHead(code)); node < 120; node = position.next(node))
      for (const i32* d = pieceDirections[code]; *d; ++d) {
        // Each ray yields only its first occupied square; VictimValue turns it into 0 when that
        // square holds no piece of o.
        Square target = FirstOccupied(board, node, *d);
        if (CaptureThreat(position, node, target, o, kind.value, margin, kind.exchangeOnly)) return true;
      }
  }

  const Square king = position.KingSquare(c);
  for (const i32* d = pieceDirections[MakePieceCode(c, KING)]; *d; ++d) {
    Square target = king + *d;
    // An undefended victim cannot be retaken, so its value alone decides.
    if (VictimValue(position, target, o) >= margin && !IsSquareAttacked(position, target, o)) return true;
  }
  return false;
}

bool ThreatConnected(const cPosition& position, MoveCode lastMove, MoveCode threat) {
  if (threat == MOVE_NONE) return false;
  const Square tf = MoveFrom(threat), tt = MoveTo(threat);
  const Square lf = MoveFrom(lastMove), lt = MoveTo(lastMove);
  const u8* board = position.board();

  // The threat counts when it is made by the piece that just moved, or lands on the square that
  // piece left.
  if (tf == lt || tt == lf) return true;

  // The last move opened the line of a sliding threat.
  if (sliderKind[MovePiece(threat)] != 0) {
    int threatStep = AttackInfo(tf, tt).step;
    int openedStep = AttackInfo(lf, tt).step;
    // Both moves must lie on one line, with lf strictly between tf and tt, which makes the product
    // of the signed distances negative; then the last move vacated a square on the threat's path.
    if (std::abs(threatStep) == std::abs(openedStep) && (lf - tf) * (lf - tt) < 0) return true;
  }

  // The piece that just moved defends the threatened square.
  const int mover = board[lt];
  if (!IsPiece(mover)) return false;
  const AttackEntry& toThreat = AttackInfo(lt, tt);
  if (toThreat.kinds & attackBit[mover]) {
    if (sliderKind[mover] == 0) return true;
    Square s = lt + toThreat.step;
    while (s != tt && (board[s] == EMPTY_SQUARE || s == tf)) s += toThreat.step;
    if (s == tt) return true;
  }
  if (sliderKind[mover] == 0) return false;

  // The threat uncovers an attack of the last-moved slider on the king.
  const Square king = position.KingSquare(static_cast<Colour>(position.sideToMove));
  const AttackEntry& toKing = AttackInfo(lt, king);
  if ((toKing.kinds & attackBit[mover]) == 0) return false;
  const int step = AttackInfo(tf, king).step;
  // The test fails when tf is not on the slider's line to the king, or when tt stays on that line
  // so nothing is uncovered.
  if (step == 0 || step != toKing.step || AttackInfo(tt, king).step == step) return false;
  // The nearest pieces on either side of tf along the line must be the king and the slider, so
  // that nothing else blocks.
  return FirstOccupied(board, tf, step) == king && FirstOccupied(board, tf, -step) == lt;
}

i32 NullMoveReduction(const cPosition& position) {
  i32 pawns = static_cast<i32>(position.pieceCount[WHITE][PAWN] + position.pieceCount[BLACK][PAWN]);
  // Non-pawn material counts pawns at 256 each; at 5120 or below the endgame reduction applies.
  i32 nonPawn = position.material[WHITE] + position.material[BLACK] - 256 * pawns;
  return nonPawn <= 5120 ? engineParams.nullMoveReductionEnd : engineParams.nullMoveReductionMiddle;
}

bool StaticNullMovePrune(const cPosition& position, const SearchStackEntry* stack, int ply, i32 depth, i32 beta,
                         i32 kingSafetyChange) {
  if (!engineParams.staticNullMove) return false;
  // Example: depth 60 gives margin 40. With static eval 500 and beta 300 the surplus is 160, and
  // the node is pruned unless the side in position.opponent can win 160 at once.
  const i32 margin = depth <= 60 ? 40 : depth + 40;
  const i32 surplus = stack[ply].staticEval - margin - beta;
  // The ply test returns before stack[ply - 2] is read, so that index stays in range. A
  // king-safety drop of 50 or more also blocks pruning, as does an extension at either of the two
  // previous plies.
  if (surplus <= 0 || depth > engineParams.staticPruningDepth || ply < 5 || kingSafetyChange <= -50) return false;
  if (stack[ply - 1].extension != 0 || stack[ply - 2].extension != 0) return false;
  return !ThreatExists(position, static_cast<Colour>(position.opponent), surplus);
}

bool HistoryPrune(const cPosition& position, MoveCode move) {
  if (!IsQuietMove(move)) return false;
  const Square from = MoveFrom(move), to = MoveTo(move);
  // A pawn move is never pruned when no enemy pawn on its own or an adjacent file stands ahead of
  // its target square.
  if (MovePiece(move) == PAWN) {
    const Colour side = static_cast<Colour>(position.sideToMove);
    const u8* enemyFiles = position.pawnFiles(side ^ 1);
    const int file = FileOf(to);
    const u8 ahead = ranksAheadMask[side][RankOf(to)];
    if (((enemyFiles[file - 1] | enemyFiles[file] | enemyFiles[file + 1]) & ahead) == 0) return false;
  }
  // The move is not made yet, so the moving piece still stands on from.
  const int code = position.board()[from];
  if (!IsPiece(code)) return false;
  const ButterflyCounter& counter = butterflyCounters[code - 1][ToSquare64(to)];
  // The move is pruned when bad exceeds four times good: good 10 with bad 41 prunes, bad 40 does
  // not.
  return Good(counter) * 4 < Bad(counter);
}

bool CanReduce(const cPosition& position, bool pvNode, MoveCode move) {
  if (engineParams.lateMoveReduction == 1 && pvNode) return false;
  if (!IsQuietMove(move)) return false;
  const Square to = MoveTo(move);
  // The move is already made, so the mover is position.opponent and its piece stands on to.
  const Colour mover = static_cast<Colour>(position.opponent);
  if (MovePiece(move) == PAWN && IsPassedPawn(position, to, mover)) return false;
  const int code = position.board()[to];
  if (!IsPiece(code)) return false;
  const ButterflyCounter& counter = butterflyCounters[code - 1][ToSquare64(to)];
  switch (engineParams.reduceOn) {
    case 1:
      return true;
    case 3:
      // Example with good 10 and bad 3: the default rule (10 <= 6) refuses to reduce, while this
      // one (10 <= 12) allows it.
      return Good(counter) <= 4 * Bad(counter);
    default:
      return Good(counter) <= 2 * Bad(counter);
  }
}

i32 MoveExtension(const cPosition& position, SearchStackEntry& entry, bool mateThreat) {
  const MoveCode m = entry.currentMove;
  const Colour mover = static_cast<Colour>(position.opponent);
  // Units are 1/60 ply; checkerCount is read after the move, so this term rewards giving check.
  i32 ext = position.checkerCount ? engineParams.checkExtension : 0;
  // The mover was in check before the move, and one or two evasions add their own bonuses.
  if (entry.inCheck) {
    if (entry.evasionCount == 1) ext += engineParams.replayToCheckExtension1;
    else if (entry.evasionCount == 2) ext += engineParams.replayToCheckExtension2;
  }
  if (mateThreat) ext += engineParams.mateThreatExtension;
  if (MovePiece(m) == PAWN && relativeRank[mover][MoveTo(m)] == 6) ext += engineParams.pawnOn7thRankExtension;

  const PieceType captured = MoveCaptured(m);
  const bool onlyPawnsLeft = position.material[WHITE] == 256 * static_cast<i32>(position.pieceCount[WHITE][PAWN]) &&
                             position.material[BLACK] == 256 * static_cast<i32>(position.pieceCount[BLACK][PAWN]);
  // When a capture leaves both sides with only pawns, it replaces every other bonus: 60 for a
  // knight or bishop, 90 for a rook and 150 for a queen.
  if (captured >= KNIGHT && captured <= QUEEN && onlyPawnsLeft) {
    ext = captured <= BISHOP ? 60 : captured == ROOK ? 90 : 150;
  } else {
    // Any other sum is capped at one ply, so a sum of 90 becomes 60.
    ext = std::min(ext, 60);
  }
  entry.extension = ext;
  return ext;
}
