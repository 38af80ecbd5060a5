// The evaluation driver: gathers the terms in a fixed order, applies the
// scale factors and weights, and blends the middle-game and endgame scores.
#include "eval/evaluate.h"

#include <algorithm>

#include "board/engine_params.h"
#include "eval/attack_maps.h"
#include "eval/endgame.h"
#include "eval/eval_terms.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "eval/score_blend.h"

namespace {

// Indexed by the pawn entry's centreClass, clamped to 6 where it is used.
constexpr i32 shelterWeight[7] = {12, 16, 12, 6, 10, 12, 12};

constexpr i32 FULL_SCALE = 128;
constexpr i32 SPACE_BASE_NPM = 4352;
constexpr i32 MIDDLE_TEMPO = 40;
constexpr i32 END_TEMPO = 10;

// weight is in 1/128, so W(300, 64) is 150.
inline i32 W(i32 x, i32 weight) { return x * weight / 128; }

// File 4 belongs to neither wing, so a king on it gets no storm term.
inline bool KingSideFile(int file) { return file >= 5; }
inline bool QueenSideFile(int file) { return file <= 3; }

i32 Npm(const cPosition& position, Colour c) {
  return position.material[c] - 256 * static_cast<i32>(position.pieceCount[c][PAWN]);
}

// The king's storm wing: the other wing when the kings stand on opposite ones.
i32 Storm(const PawnHashEntry& entry, Colour c, Square own, Square other) {
  // If the own king is on the king side and the enemy king on the queen side, stormB applies. The
  // mirrored case reads stormA, and kings on the same wing give 0.
  if (KingSideFile(FileOf(own)) && QueenSideFile(FileOf(other))) return entry.stormB[c];
  if (QueenSideFile(FileOf(own)) && KingSideFile(FileOf(other))) return entry.stormA[c];
  return 0;
}

// The cache stores the final score, so a later hit returns it as it is.
i32 Finish(const cPosition& position, i32 score, EvalInfo& info) {
  score = FinalScore(score);
  if (engineParams.staticEvalCache) StoreEvalCache(position, score, info.kingSafety, info.passedPawns);
  return score;
}

// The evaluation proper, when the cache does not answer.
[[gnu::noinline]] i32 EvaluateAfresh(const cPosition& position, EvalInfo& info, int thread) {
  // Every x[s] - x[o] difference below is taken from the side to move's view.
  const Colour s = static_cast<Colour>(position.sideToMove & 1), o = s ^ 1;
  i32 scale[2] = {FULL_SCALE, FULL_SCALE};

  // The pawn entry loads while the attack maps are built, which need nothing
  // from it.
  PrefetchPawnEntry(position, thread);
  AttackMaps maps;
  BuildAttackMaps(position, maps);

  // The piece and shelter fields are all set below; only the sums that
  // several terms add to start from zero here.
  ColourTerms terms;
  terms.passed[WHITE] = terms.passed[BLACK] = 0;
  terms.kingProximity[WHITE] = terms.kingProximity[BLACK] = 0;
  terms.unstoppableCount[WHITE] = terms.unstoppableCount[BLACK] = 0;
  terms.unstoppableMoves[WHITE] = terms.unstoppableMoves[BLACK] = NO_UNSTOPPABLE_MOVES;
  terms.kingSafety[WHITE] = terms.kingSafety[BLACK] = 0;
  terms.storm[WHITE] = terms.storm[BLACK] = 0;
  terms.space[WHITE] = terms.space[BLACK] = 0;

  const i32* material = position.material;
  const i32* pieceSquare = position.pieceSquareSum;
  i32 middle = (material[s] + pieceSquare[s]) - (material[o] + pieceSquare[o]);
  const PawnHashEntry& entry = EvaluatePawns(position, thread);
  const i32 npmOf[2] = {Npm(position, WHITE), Npm(position, BLACK)};
  const i32 npm = npmOf[WHITE] + npmOf[BLACK];

  ScaleFactors(position, entry, scale);
  // When neither side can win, the position is a draw: a score of 0 and an empty info are stored
  // like any other result.
  if (scale[WHITE] == 0 && scale[BLACK] == 0) {
    info = EvalInfo{};
    return Finish(position, 0, info);
  }

  const Square king[2] = {position.KingSquare(WHITE), position.KingSquare(BLACK)};
  // The endgame sum starts from the middle-game sum, with each king's own piece-square value
  // replaced by its entry in row 15 of pieceSquareTable.
  i32 end = middle - (pieceSquareTable[s * 8 + KING][king[s]] - pieceSquareTable[o * 8 + KING][king[o]]) +
            (pieceSquareTable[15][king[s]] - pieceSquareTable[15][king[o]]);

  constexpr Square castledKing[2][2] = {{0x06, 0x02}, {0x76, 0x72}};   // g1 c1, g8 c8
  for (Colour c = WHITE; c <= BLACK; ++c) {
    terms.shelterAtKing[c] = KingShelter(position, c, king[c]);
    // While castling bit 2c (king side) or 2c+1 (queen side) is clear, the shelter of the castled
    // square is used. Otherwise the current shelter is repeated.
    terms.shelterKingSide[c] = (position.castlingLost & (1u << (2 * c))) == 0
                                   ? KingShelter(position, c, castledKing[c][0])
                                   : terms.shelterAtKing[c];
    terms.shelterQueenSide[c] = (position.castlingLost & (2u << (2 * c))) == 0
                                    ? KingShelter(position, c, castledKing[c][1])
                                    : terms.shelterAtKing[c];
  }
  if (npm < OPENING_NPM) AllPawnsKingProximity(position, terms);

  EvaluateAllPieces(position, entry, maps, terms);

  for (Colour c = WHITE; c <= BLACK; ++c) {
    // Below ENDGAME_NPM, king safety, storm and space keep the zeros set above.
    if (npm > ENDGAME_NPM) {
      terms.kingSafety[c] = KingAttack(position, c, terms.shelterAtKing[c], entry.fileFlags[c ^ 1], maps);
      terms.storm[c] = Storm(entry, c, king[c], king[c ^ 1]);
      // For example, npm 5120 with spaceCount 10 gives 768 * 10 / 256 = 30. Material below 4352
      // gives 0.
      terms.space[c] = std::max(0, (npmOf[c] - SPACE_BASE_NPM) * entry.spaceCount[c] / 256);
    }
    if (entry.passedSquares[c][0] != 0) EvaluatePassedPawns(position, c, entry, maps, terms);
  }

  // FinishPassedPawns compares both colours' unstoppable counts, so it runs after the loop.
  FinishPassedPawns(terms);
  info.kingSafety[WHITE] = terms.kingSafety[WHITE];
  info.kingSafety[BLACK] = terms.kingSafety[BLACK];
  info.passedPawns[WHITE] = terms.passed[WHITE];
  info.passedPawns[BLACK] = terms.passed[BLACK];

  const EngineParameters& p = engineParams;
  auto delta = [s, o](const i32* x) { return x[s] - x[o]; };
  i32 shelter[2];
  for (Colour c = WHITE; c <= BLACK; ++c)
    shelter[c] = (terms.shelterAtKing[c] + std::max(terms.shelterKingSide[c], terms.shelterQueenSide[c])) / 2;
  const i32 structureMiddle[2] = {entry.structureMiddle[WHITE], entry.structureMiddle[BLACK]};
  const i32 structureEnd[2] = {entry.structureEnd[WHITE], entry.structureEnd[BLACK]};

  // MIDDLE_TEMPO and END_TEMPO reward the side to move, since the score is taken from its view.
  middle += W(delta(terms.development), p.developmentWeight) + W(delta(terms.space), p.spaceWeight) +
            W(delta(structureMiddle), p.pawnStructureMiddle) + W(delta(terms.middleMobility), p.mobilityMiddle) +
            W(delta(terms.passed), p.passedPawnsMiddle) + delta(terms.pieceMiddle) + delta(terms.pieceBoth) +
            (p.kingSafetyWeight[s] * terms.kingSafety[s] - p.kingSafetyWeight[o] * terms.kingSafety[o]) / 128 +
            delta(shelter) * shelterWeight[std::min<int>(entry.centreClass, 6)] + delta(terms.storm) + MIDDLE_TEMPO;
  end += W(delta(terms.endMobility), p.mobilityEnd) + W(delta(structureEnd), p.pawnStructureEnd) +
         W(delta(terms.passed), p.passedPawnsEnd) + delta(terms.pieceEnd) + delta(terms.kingProximity) +
         delta(terms.pieceBoth);
  end += END_TEMPO;

  // Opposite-coloured bishops make the ending drawish.
  if (position.pieceCount[WHITE][BISHOP] == 1 && position.pieceCount[BLACK][BISHOP] == 1 &&
      terms.bishopSquares[WHITE] != terms.bishopSquares[BLACK] && scale[WHITE] == FULL_SCALE &&
      scale[BLACK] == FULL_SCALE) {
    scale[WHITE] = scale[BLACK] = npm == 1536 ? 64 : 96;
  }
  // The scale of the side the ending favours applies. End 200 with scale[s] 64 gives 100, while a
  // negative end uses scale[o].
  end = end * (end > 0 ? scale[s] : scale[o]) / 128;

  // PhaseBlend mixes middle and end by the total piece material npm.
  return Finish(position, PhaseBlend(middle, end, npm), info);
}

}  // namespace

i32 Evaluate(const cPosition& position, EvalInfo& info, int thread) {
  // A hit fills info's king safety and passed-pawn values along with the score, so the whole
  // evaluation is skipped.
  if (engineParams.staticEvalCache) {
    i32 score;
    if (ProbeEvalCache(position, score, info.kingSafety, info.passedPawns)) return score;
  }
  return EvaluateAfresh(position, info, thread);
}
