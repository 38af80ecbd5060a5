// Piece terms: mobility, blocked centre pawns, trapped pieces, development,
// outposts (first pass), then seventh rank, low mobility, bishop pair and
// imbalance (second pass).
#include <algorithm>

#include "board/engine_params.h"
#include "board/exchange.h"
#include "eval/attack_maps.h"
#include "eval/eval_terms.h"

namespace {

constexpr i32 knightMobility[9] = {-10, -4, 2, 8, 14, 18, 22, 24, 25};
constexpr i32 bishopMobility[16] = {-20, -10, 0, 10, 20, 30, 38, 44, 48, 52, 54, 57, 58, 59, 60, 60};
constexpr i32 rookMobilityMiddle[16] = {-12, -8, -4, 0, 4, 8, 11, 14, 16, 18, 19, 20, 21, 22, 23, 24};
constexpr i32 rookMobilityEnd[16] = {-20, -12, -4, 4, 12, 20, 28, 36, 44, 50, 54, 56, 57, 58, 59, 60};
constexpr i32 queenMobilityMiddle[32] = {-10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10, 12, 13, 14, 15, 16,
                                         16,  16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr i32 queenMobilityEnd[32] = {-20, -15, -10, -5, 0, 5, 10, 15, 19, 23, 27, 29, 30, 30, 30, 30,
                                      30,  30,  30,  30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
constexpr i32 seventhRankBonus[32] = {0,   16,  32,  64,  110, 150, 150, 150, 150, 150, 150,
                                      150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150,
                                      150, 150, 150, 150, 150, 150, 150, 150, 150, 150};
constexpr i32 lowMobilityPenalty[8] = {0, 2, 6, 20, 50, 80, 120, 120};
constexpr i32 developmentPenalty[13] = {0, -4, -12, -20, -30, -40, -50, -60, -70, -80, -90, -100, -110};
constexpr i32 bishopPairBonus[7] = {60, 100, 80, 0, 30, 70, 60};

constexpr i32 BLOCKED_CENTRE_PAWN = 45;
constexpr i32 ROOK_OPEN_FILE = 30;
constexpr i32 TRAPPED_BISHOP = 300;
constexpr i32 SHUT_IN_BISHOP = 120;

// Squares as White sees them; a black piece uses the mirrored square.
constexpr Square A1 = 0x00, H1 = 0x07, B2 = 0x11, G2 = 0x16, B3 = 0x21, C3 = 0x22, D3 = 0x23, E3 = 0x24,
                 F3 = 0x25, G3 = 0x26, B5 = 0x41, G5 = 0x46, A6 = 0x50, B6 = 0x51, G6 = 0x56, H6 = 0x57,
                 A7 = 0x60, C7 = 0x62, F7 = 0x65, H7 = 0x67, B8 = 0x71, G8 = 0x76;

template <typename T, int N>
constexpr const T& Clamped(const T (&table)[N], int index) {
  return table[std::clamp(index, 0, N - 1)];
}

struct PieceContext {
  const cPosition& position;
  const u8* board;
  Colour c;
  Colour e;
  int mirror;   // 0 for White, 0x70 for Black
  int ownPawn;
  int enemyPawn;

  Square Rel(Square whiteSquare) const { return whiteSquare ^ mirror; }
  bool Is(Square whiteSquare, int code) const { return board[Rel(whiteSquare)] == code; }
  bool Loses(Square from, Square to) const { return EvaluateExchange(position, Rel(from), Rel(to)) < 0; }
};

// Made by the rare tests that need it, so that the hot loop never builds it.
PieceContext ContextOf(const cPosition& position, Colour c) {
  return PieceContext{position, position.board(), c, c ^ 1, c * 0x70, c * 8 + PAWN, (c ^ 1) * 8 + PAWN};
}

i32 TrappedBishop(const cPosition& position, Colour c, Square s) {
  const PieceContext ctx = ContextOf(position, c);
  const Square seen = s ^ ctx.mirror;
  if (seen == A7 && ctx.Is(B6, ctx.enemyPawn))
    return (ctx.Is(C7, ctx.enemyPawn) || (ctx.Loses(A7, B6) && ctx.Loses(A7, B8))) ? TRAPPED_BISHOP : 0;
  if (seen == H7 && ctx.Is(G6, ctx.enemyPawn))
    return (ctx.Is(F7, ctx.enemyPawn) || (ctx.Loses(H7, G6) && ctx.Loses(H7, G8))) ? TRAPPED_BISHOP : 0;
  if (seen == A6 && ctx.Is(B5, ctx.enemyPawn)) return ctx.Loses(A6, B5) ? SHUT_IN_BISHOP : 0;
  if (seen == H6 && ctx.Is(G5, ctx.enemyPawn)) return ctx.Loses(H6, G5) ? SHUT_IN_BISHOP : 0;
  return 0;
}

// Chess960 bishops in a corner behind their own knight's pawn.
i32 CornerBishop(const cPosition& position, Colour c, Square s) {
  const PieceContext ctx = ContextOf(position, c);
  const Square seen = s ^ ctx.mirror;
  Square pawn, front, diagonal;
  if (seen == A1) pawn = B2, front = B3, diagonal = C3;
  else if (seen == H1) pawn = G2, front = G3, diagonal = F3;
  else return 0;
  if (!ctx.Is(pawn, ctx.ownPawn)) return 0;
  if (!ctx.Is(front, EMPTY_SQUARE)) return 200;
  return ctx.Is(diagonal, ctx.ownPawn) ? 100 : 50;
}

// A rook on the side of its own king away from the centre.
inline bool BesideKingAwayFromCentre(Square king, Square s) {
  const int kingFile = FileOf(king), rookFile = FileOf(s);
  return kingFile >= 4 ? rookFile > kingFile : rookFile < kingFile;
}

// A rook shut in by its own king on the side away from the centre: the
// penalty (0 when not shut in).
i32 TrappedRook(const cPosition& position, Colour c, Square s, int m, u8 open) {
  const Square king = position.KingSquare(c);
  const int kingFile = FileOf(king), rookFile = FileOf(s);
  const bool right = kingFile >= 4 && rookFile > kingFile;
  const bool left = kingFile <= 3 && rookFile < kingFile;
  if (!right && !left) return 0;
  if (relativeRank[c][king] != 0 && RankOf(s) != RankOf(king)) return 0;
  const u32 beyondKing = right ? (0xFFu << (kingFile + 1)) & 0xFF : (1u << kingFile) - 1;
  if (open & beyondKing) return 0;
  const i32 p = 180 - 16 * m;
  const bool noCastling = ((position.castlingLost >> (2 * c)) & 3) == 3;
  return noCastling ? p : p / 2;
}

constexpr u64 FILE_A = 0x0101010101010101ull;
constexpr u64 FILE_H = FILE_A << 7;

// SquareBit by one load: the pieces' squares come as 0x88 indices.
struct SquareBits {
  u64 bit[128] = {};
  constexpr SquareBits() {
    for (Square s = 0; s < 128; ++s)
      if ((s & 0x88) == 0) bit[s] = SquareBit(s);
  }
};
constexpr SquareBits squareBits;

// Rank r (0..7) as colour c counts it from its own side.
constexpr u64 Rank(Colour c, int r) { return u64{0xFF} << (8 * (c == WHITE ? r : 7 - r)); }

// The squares where the outpost tables hold a value (see outposts.cpp).
constexpr u64 MinorOutpostRanks(Colour c) { return Rank(c, 2) | Rank(c, 3) | Rank(c, 4) | Rank(c, 5); }
constexpr u64 RookOutpostRanks(Colour c) { return Rank(c, 3) | Rank(c, 4) | Rank(c, 5); }
// a6, h6, a7, h7 as c sees them: where TrappedBishop can find something.
constexpr u64 BishopTrapSquares(Colour c) { return (Rank(c, 5) | Rank(c, 6)) & (FILE_A | FILE_H); }
constexpr u64 D3_E3(Colour c) { return Rank(c, 2) & (FILE_A << 3 | FILE_A << 4); }

// Every square where IsOutpostSquare holds for a piece of c: no enemy pawn
// on a neighbouring file stands on a rank ahead of it.
template <Colour c>
inline u64 OutpostSquares(u64 enemyPawns) {
  const u64 beside = ((enemyPawns << 1) & ~FILE_A) | ((enemyPawns >> 1) & ~FILE_H);
  u64 chased;
  if constexpr (c == WHITE) {
    chased = beside >> 8;
    chased |= chased >> 8;
    chased |= chased >> 16;
    chased |= chased >> 32;
  } else {
    chased = beside << 8;
    chased |= chased << 8;
    chased |= chased << 16;
    chased |= chased << 32;
  }
  return ~chased;
}

struct BalanceTerms {
  i32 middle;
  i32 end;
};

// Seventh rank, low mobility, bishop pair and material imbalance of c.
template <Colour c>
[[gnu::always_inline]] inline BalanceTerms Balance(const cPosition& position, const PawnHashEntry& entry,
                                                   i32 seventhCount, i32 lowMobilityCount, i32 bishopSquares) {
  constexpr Colour e = c ^ 1;
  BalanceTerms sum{0, 0};
  // Counts are never negative: only the top of each table needs a bound.
  if (seventhCount > 0) {
    const i32 seventh = seventhRankBonus[std::min(seventhCount, 31)];
    sum.middle += seventh;
    if (relativeRank[e][position.KingSquare(e)] == 0) sum.end += seventh;
  }

  sum.middle -= lowMobilityPenalty[std::min(lowMobilityCount, 7)];

  if (bishopSquares == 3) {
    i32 pair = Clamped(bishopPairBonus, entry.centreClass);
    if (position.pieceCount[e][BISHOP] == 0 && position.pieceCount[e][KNIGHT] == 0) pair += 30;
    sum.middle += pair;
    sum.end += pair;
  }

  const i32 P = static_cast<i32>(position.pieceCount[c][PAWN]);
  const i32 N = static_cast<i32>(position.pieceCount[c][KNIGHT]);
  const i32 R = static_cast<i32>(position.pieceCount[c][ROOK]);
  const i32 Q = static_cast<i32>(position.pieceCount[c][QUEEN]);
  i32 imbalance = 32 * R * (5 - P) + 16 * N * (P - 6);
  if (R > 0) imbalance += 16 * (2 - 2 * R - Q);
  sum.middle += imbalance;
  sum.end += imbalance;
  return sum;
}

// The terms of one colour, summed in locals and written once (with the
// balance terms when withBalance is set). The terms that depend on where
// pieces stand rather than on their mobility are counted from the set of
// each kind's squares after its loop.
template <Colour c, bool withBalance>
[[gnu::always_inline]] inline void PieceTerms(const cPosition& position, const PawnHashEntry& entry,
                                              const AttackMaps& maps, ColourTerms& terms) {
  constexpr u64 backRank = Rank(c, 0);
  const PieceAttacks* piece = maps.piece[c];
  const int bishops = maps.first[c][BISHOP], rooks = maps.first[c][ROOK], queens = maps.first[c][QUEEN],
            end = maps.first[c][KING];
  const u64 notOwn = ~maps.pieces[c], ownPawns = maps.pawns[c];
  // Empty squares and enemy men the piece hits, less the own pawns that block
  // it. A piece hits at most 8 (knight), 13, 14 or 27 squares, so the count
  // indexes its mobility table directly.
  auto mobility = [notOwn, ownPawns](u64 attacks) {
    return std::max(PopCount(attacks & notOwn) - PopCount(attacks & ownPawns), 0);
  };
  i32 minorMobility = 0, middleMobility = 0, endMobility = 0, middle = 0, both = 0, lowMobility = 0,
      undeveloped = 0;

  u64 knightSet = 0;
  int i = 0;
  for (; i < bishops; ++i) {
    const Square s = piece[i].square;
    knightSet |= squareBits.bit[s];
    const int m = mobility(piece[i].attacks);
    minorMobility += knightMobility[m];
    if (m <= 2 && pieceSquareTable[c * 8 + KNIGHT][s] < 10) lowMobility += 1;
  }

  u64 bishopSet = 0;
  i32 bishopSquares = 0;
  for (; i < rooks; ++i) {
    const Square s = piece[i].square;
    const u64 bit = squareBits.bit[s];
    bishopSet |= bit;
    bishopSquares |= ((RankOf(s) + FileOf(s)) & 1) + 1;
    const int m = mobility(piece[i].attacks);
    minorMobility += bishopMobility[m];
    if (m <= 2) {
      lowMobility += 1;
      if (bit & backRank) undeveloped += 1;
    }
    if (m <= 3) {
      if (bit & BishopTrapSquares(c)) both -= TrappedBishop(position, c, s);
      if (engineParams.chess960) both -= CornerBishop(position, c, s);
    }
  }

  const u64 centreBlocked = (c == WHITE ? ownPawns << 8 : ownPawns >> 8) & D3_E3(c);
  middle -= BLOCKED_CENTRE_PAWN * PopCount((knightSet | bishopSet) & centreBlocked);
  undeveloped += 2 * PopCount(knightSet & backRank) + PopCount(bishopSet & backRank);

  const u8 open = entry.fileFlags[c];
  const u64 openFiles = open * FILE_A;
  u64 rookSet = 0;
  for (; i < queens; ++i) {
    const Square s = piece[i].square;
    const u64 bit = squareBits.bit[s];
    rookSet |= bit;
    const int m = mobility(piece[i].attacks);
    middleMobility += rookMobilityMiddle[m];
    endMobility += rookMobilityEnd[m];
    if (m <= 4 && (bit & openFiles) == 0) {
      if (m <= 3) lowMobility += 1;
      if (BesideKingAwayFromCentre(position.KingSquare(c), s)) {
        const i32 trapped = TrappedRook(position, c, s, m, open);
        if (trapped != 0) {
          undeveloped += 1;
          both -= trapped;
        }
      }
    }
  }
  both += ROOK_OPEN_FILE * PopCount(rookSet & openFiles);

  u64 queenSet = 0;
  for (; i < end; ++i) {
    queenSet |= squareBits.bit[piece[i].square];
    const int m = mobility(piece[i].attacks);
    middleMobility += queenMobilityMiddle[m];
    endMobility += queenMobilityEnd[m];
  }
  // An early queen sortie while minor pieces and rooks still sit at home.
  middle -= 8 * undeveloped * PopCount(queenSet & ~backRank);
  constexpr u64 seventh = Rank(c, 6) | Rank(c, 7);
  const i32 seventhCount = 2 * PopCount(rookSet & seventh) + PopCount(queenSet & seventh);

  // Outposts are rare: each kind's candidates are walked square by square.
  const u64 outposts = OutpostSquares<c>(maps.pawns[c ^ 1]);
  i32 outpost = 0;
  for (u64 set = knightSet & outposts & MinorOutpostRanks(c) & ~(FILE_A | FILE_H); set != 0; set &= set - 1)
    outpost += KnightOutpost(position, FromSquare64(__builtin_ctzll(set)), c);
  for (u64 set = bishopSet & outposts & MinorOutpostRanks(c); set != 0; set &= set - 1)
    outpost += BishopOutpost(position, FromSquare64(__builtin_ctzll(set)), c);
  for (u64 set = rookSet & outposts & RookOutpostRanks(c); set != 0; set &= set - 1)
    outpost += RookOutpost(position, FromSquare64(__builtin_ctzll(set)), c);

  i32 pieceMiddle = middle + outpost, pieceEnd = outpost;
  if constexpr (withBalance) {
    const BalanceTerms balance = Balance<c>(position, entry, seventhCount, lowMobility, bishopSquares);
    pieceMiddle += balance.middle;
    pieceEnd += balance.end;
  }
  terms.pieceMiddle[c] = pieceMiddle;
  terms.pieceEnd[c] = pieceEnd;
  terms.pieceBoth[c] = both;
  terms.middleMobility[c] = minorMobility + middleMobility;
  terms.endMobility[c] = minorMobility + endMobility;
  terms.lowMobilityCount[c] = lowMobility;
  terms.seventhCount[c] = seventhCount;
  terms.bishopSquares[c] = bishopSquares;
  terms.undeveloped[c] = undeveloped;
  terms.development[c] = Clamped(developmentPenalty, undeveloped);
}

}  // namespace

namespace {

[[gnu::always_inline]] inline void PiecesOfOneSide(const cPosition& position, Colour c, const PawnHashEntry& entry,
                                                   const AttackMaps& maps, ColourTerms& terms) {
  if (c == WHITE) PieceTerms<WHITE, false>(position, entry, maps, terms);
  else PieceTerms<BLACK, false>(position, entry, maps, terms);
}

[[gnu::always_inline]] inline void PiecesOfBothSides(const cPosition& position, const PawnHashEntry& entry,
                                                     const AttackMaps& maps, ColourTerms& terms) {
  PieceTerms<WHITE, true>(position, entry, maps, terms);
  PieceTerms<BLACK, true>(position, entry, maps, terms);
}

WITH_POPCOUNT void PiecesOfOneSideWithPopcount(const cPosition& position, Colour c, const PawnHashEntry& entry,
                                               const AttackMaps& maps, ColourTerms& terms) {
  PiecesOfOneSide(position, c, entry, maps, terms);
}

WITH_POPCOUNT void PiecesOfBothSidesWithPopcount(const cPosition& position, const PawnHashEntry& entry,
                                                 const AttackMaps& maps, ColourTerms& terms) {
  PiecesOfBothSides(position, entry, maps, terms);
}

// Apart, so that the choice between the two is a test and a jump.
[[gnu::noinline]] void PiecesOfOneSidePortable(const cPosition& position, Colour c, const PawnHashEntry& entry,
                                               const AttackMaps& maps, ColourTerms& terms) {
  PiecesOfOneSide(position, c, entry, maps, terms);
}

[[gnu::noinline]] void PiecesOfBothSidesPortable(const cPosition& position, const PawnHashEntry& entry,
                                                 const AttackMaps& maps, ColourTerms& terms) {
  PiecesOfBothSides(position, entry, maps, terms);
}

}  // namespace

void EvaluatePieces(const cPosition& position, Colour c, const PawnHashEntry& entry, const AttackMaps& maps,
                    ColourTerms& terms) {
  if (HAVE_POPCOUNT) PiecesOfOneSideWithPopcount(position, c, entry, maps, terms);
  else PiecesOfOneSidePortable(position, c, entry, maps, terms);
}

void EvaluatePieceBalance(const cPosition& position, Colour c, const PawnHashEntry& entry, ColourTerms& terms) {
  const BalanceTerms balance =
      c == WHITE ? Balance<WHITE>(position, entry, terms.seventhCount[c], terms.lowMobilityCount[c], terms.bishopSquares[c])
                 : Balance<BLACK>(position, entry, terms.seventhCount[c], terms.lowMobilityCount[c], terms.bishopSquares[c]);
  terms.pieceMiddle[c] += balance.middle;
  terms.pieceEnd[c] += balance.end;
}

void EvaluateAllPieces(const cPosition& position, const PawnHashEntry& entry, const AttackMaps& maps,
                       ColourTerms& terms) {
  if (HAVE_POPCOUNT) PiecesOfBothSidesWithPopcount(position, entry, maps, terms);
  else PiecesOfBothSidesPortable(position, entry, maps, terms);
}
