// Static exchange evaluation: the material balance of a capture sequence on
// one square, both sides recapturing with their cheapest piece first.
#include "board/exchange.h"

#include <algorithm>

#include "board/line_sets.h"

namespace {

// A colour has at most 16 men and no square is listed twice, so a list
// never fills.
constexpr int MAX_ATTACKERS = 32;
constexpr u32 LINE_KINDS = 64;   // the queen's bit: the two squares share a line
constexpr u32 KING_KIND = 8;     // the king's bit: the squares are neighbours

inline bool IsPieceCode(int code) { return code >= 1 && code <= 14 && (code & 7) != 0 && (code & 7) != 7; }

// Squares with their piece values beside them, so that picking the cheapest
// reads no board.
struct AttackerList {
  int count;
  i32 value[MAX_ATTACKERS];
  Square square[MAX_ATTACKERS];
};

struct Exchange {
  const cPosition& position;
  const u8* board;
  const AttackEntry* toward;   // toward[s] is AttackInfo(s, to)
  Square from;
  Square to;
  SquareSet diagonals;   // the men that could reach to: all but the one on from
  SquareSet straights;
  SquareSet knights;
  AttackerList list[2];

  // Only the counts are set: a list is written before it is read.
  Exchange(const cPosition& p, Square f, Square t)
      : position(p), board(p.board()), toward(attackTable + 128 - t), from(f), to(t) {
    const SquareSet others = ~SquareBit(f);
    diagonals = lineSets[0][ToSquare64(t)] & others;
    straights = lineSets[1][ToSquare64(t)] & others;
    knights = knightTargets[ToSquare64(t)] & others;
    list[WHITE].count = list[BLACK].count = 0;
  }

  static void Append(AttackerList& l, Square s, i32 value) {
    l.value[l.count] = value;
    l.square[l.count] = s;
    ++l.count;
  }

  // The first piece behind s, seen from to, joins when its kind reaches to.
  // A piece joins by x-ray only behind the one piece in front of it, so no
  // square comes twice.
  void AddXray(Square s) {
    const AttackEntry line = toward[s];
    if ((line.kinds & LINE_KINDS) == 0) return;
    Square x = s - line.step;
    int code;
    while ((code = board[x]) == EMPTY_SQUARE) x -= line.step;
    // Off the board the byte is OFF_BOARD, whose code is out of range; the
    // codes that are no piece have no attack bits.
    if (code < 16 && (toward[x].kinds & attackBit[code]) && x != from)
      Append(list[ColourOf(code)], x, pieceValue[code]);
  }

  // Does the slider on s see to over empty squares?
  bool SeesTarget(Square s) const {
    const int step = toward[s].step;
    Square x = s + step;
    while (x != to && board[x] == EMPTY_SQUARE) x += step;
    return x == to;
  }

  // The pieces of `code` that attack to, in piece-list order. `candidates`
  // holds the squares of those on a line (or a knight's jump) to to; most
  // often it is empty or holds one square, and the list is walked only when
  // it holds more, for their order.
  template <bool SLIDER>
  void Walk(AttackerList& l, int code, SquareSet candidates) {
    if (candidates == 0) return;
    const i32 value = pieceValue[code];
    if ((candidates & (candidates - 1)) == 0) {
      const Square s = LowestSquare(candidates);
      if (!SLIDER || SeesTarget(s)) Append(l, s, value);
      return;
    }
    for (Square s = position.next(ListHead(code)); s < 120; s = position.next(s))
      if ((candidates & SquareBit(s)) && (!SLIDER || SeesTarget(s))) Append(l, s, value);
  }

  // Colour C's direct attackers, cheapest kinds first, each kind in the
  // order of its piece list.
  template <Colour C>
  [[gnu::always_inline]] void Collect() {
    constexpr int base = C * 8;
    AttackerList& l = list[C];
    // Pawns that capture onto to stand one step behind it diagonally; the
    // one 17 away first, which fixes the order among equal attackers.
    for (const int offset : {17, 15}) {
      const Square s = C == WHITE ? to - offset : to + offset;
      if (board[s] == base + PAWN && s != from) Append(l, s, pieceValue[base + PAWN]);
    }
    const u64* sets = position.pieceSets;
    Walk<false>(l, base + KNIGHT, sets[base + KNIGHT] & knights);
    Walk<true>(l, base + BISHOP, sets[base + BISHOP] & diagonals);
    Walk<true>(l, base + ROOK, sets[base + ROOK] & straights);
    Walk<true>(l, base + QUEEN, sets[base + QUEEN] & (diagonals | straights));
    const Square king = position.KingSquare(C);
    if ((toward[king].kinds & KING_KIND) && king != from) Append(l, king, pieceValue[base + KING]);
  }

  [[gnu::always_inline]] void Collect(Colour c) {
    if (c == WHITE) Collect<WHITE>();
    else Collect<BLACK>();
  }

  // Removes the cheapest attacker of colour c (the first of that value in
  // list order; the last entry takes its place) and returns its square.
  Square TakeCheapest(Colour c, i32& value) {
    AttackerList& l = list[c];
    int best = 0;
    i32 bestValue = l.value[0];
    for (int i = 1; i < l.count; ++i)
      if (l.value[i] < bestValue) {
        bestValue = l.value[i];
        best = i;
      }
    const Square s = l.square[best];
    --l.count;
    l.square[best] = l.square[l.count];
    l.value[best] = l.value[l.count];
    value = bestValue;
    return s;
  }
};

}  // namespace

i32 EvaluateExchange(const cPosition& position, Square from, Square to) {
  if (!OnBoard(from) || !OnBoard(to) || from == to) return 0;
  const u8* board = position.board();
  const int mover = board[from];
  if (!IsPieceCode(mover)) return 0;

  Exchange exchange(position, from, to);
  exchange.AddXray(from);
  const int victim = board[to];
  const i32 captured = victim < 16 ? pieceValue[victim] : 0;
  Colour side = ColourOf(mover) ^ 1;
  // Without a reply the capture simply wins what stands there.
  exchange.Collect(side);
  if (exchange.list[side].count == 0) return captured;
  exchange.Collect(side ^ 1);

  i32 gain[2 * MAX_ATTACKERS + 2];
  gain[0] = captured;
  i32 onSquare = pieceValue[mover];
  int n = 1;
  while (exchange.list[side].count > 0) {
    i32 value;
    const Square attacker = exchange.TakeCheapest(side, value);
    exchange.AddXray(attacker);
    gain[n] = onSquare - gain[n - 1];
    onSquare = value;
    side ^= 1;
    ++n;
  }
  for (int k = n - 2; k >= 0; --k) gain[k] = std::min(gain[k], -gain[k + 1]);
  return gain[0];
}

// The folded gains of EvaluateExchange meet the threshold exactly when the
// first capture's gain does (gain[0] >= threshold), the reply's gain does
// not rise above -threshold or the capture after it meets the threshold
// again, and so on down the sequence. Each gain is known before the capture
// that makes it is looked for: when it settles the answer, a missing
// attacker would have settled it the same way.
bool ExchangeAtLeast(const cPosition& position, Square from, Square to, i32 threshold) {
  if (!OnBoard(from) || !OnBoard(to) || from == to) return 0 >= threshold;
  const u8* board = position.board();
  const int mover = board[from];
  if (!IsPieceCode(mover)) return 0 >= threshold;

  const int victim = board[to];
  i32 gain = victim < 16 ? pieceValue[victim] : 0;
  if (gain < threshold) return false;
  Exchange exchange(position, from, to);
  i32 onSquare = pieceValue[mover];
  Colour side = ColourOf(mover) ^ 1;
  Square pendingXray = -1;
  for (int n = 1;; ++n) {
    gain = onSquare - gain;
    const bool reply = (n & 1) != 0;   // the opponent of the first mover captures
    if (reply ? gain <= -threshold : gain < threshold) return reply;
    // The lists in EvaluateExchange's order: the x-ray behind from, then
    // both sides' direct attackers, then the x-rays that captures uncover.
    if (n == 1) {
      // A pawn is the cheapest reply there can be (what an x-ray brings is a
      // slider): when one is there and taking back with it already settles
      // the answer, nothing else needs looking at.
      const int pawn = side * 8 + PAWN;
      const Square pawns = to - pawnPush[side];
      if (pieceValue[pawn] - gain < threshold && (board[pawns - 1] == pawn || board[pawns + 1] == pawn))
        return false;
      exchange.AddXray(from);
      exchange.Collect(side);
    } else if (n == 2) {
      exchange.Collect(side);
      exchange.AddXray(pendingXray);
    }
    if (exchange.list[side].count == 0) return reply;
    i32 value;
    const Square attacker = exchange.TakeCheapest(side, value);
    if (n == 1) pendingXray = attacker;
    else exchange.AddXray(attacker);
    onSquare = value;
    side ^= 1;
  }
}
