// Static exchange evaluation: the material balance of a capture sequence on
// one square, both sides recapturing with their cheapest piece first.
#include "board/exchange.h"

#include <algorithm>

namespace {

constexpr int MAX_ATTACKERS = 32;
constexpr u32 LINE_KINDS = 64;   // the queen's bit: the two squares share a line

inline bool IsPieceCode(int code) { return code >= 1 && code <= 14 && (code & 7) != 0 && (code & 7) != 7; }

struct AttackerList {
  Square square[MAX_ATTACKERS];
  int count;
};

struct Exchange {
  const cPosition& position;
  const u8* board;
  Square from;
  Square to;
  AttackerList list[2];

  // Only the counts are set: a list is written before it is read.
  Exchange(const cPosition& p, Square f, Square t) : position(p), board(p.board()), from(f), to(t) {
    list[WHITE].count = list[BLACK].count = 0;
  }

  // No square comes twice: a direct attacker has nothing between it and to,
  // and a piece joins by x-ray only behind the one piece in front of it.
  void Add(Square s) {
    if (s == from) return;
    AttackerList& l = list[ColourOf(board[s])];
    if (l.count == MAX_ATTACKERS) return;
    l.square[l.count++] = s;
  }

  // s and to are both on the board.
  bool Reaches(Square s) const { return (AttackInfo(s, to).kinds & attackBit[board[s]]) != 0; }

  // The first piece behind s, seen from to, joins when its kind reaches to.
  void AddXray(Square s) {
    const AttackEntry& line = AttackInfo(s, to);
    if ((line.kinds & LINE_KINDS) == 0) return;
    Square x = s - line.step;
    while (board[x] == EMPTY_SQUARE) x -= line.step;
    if (OnBoard(x) && IsPieceCode(board[x]) && Reaches(x)) Add(x);
  }

  bool ClearWay(Square s) const {
    const int step = AttackInfo(s, to).step;
    Square x = s + step;
    while (x != to && board[x] == EMPTY_SQUARE) x += step;
    return x == to;
  }

  // Colour c's direct attackers, cheapest kinds first, each kind in the
  // order of its piece list.
  void Collect(Colour c) {
    const int pawn = c * 8 + PAWN;
    // Pawns that capture onto to stand one step behind it diagonally; the
    // one 17 away first, which fixes the order among equal attackers.
    for (const int offset : {17, 15}) {
      const Square s = c == WHITE ? to - offset : to + offset;
      if (board[s] == pawn) Add(s);
    }
    const u32 knightBit = attackBit[c * 8 + KNIGHT];
    for (Square s = position.next(ListHead(c * 8 + KNIGHT)); s < 120; s = position.next(s))
      if (AttackInfo(s, to).kinds & knightBit) Add(s);
    for (PieceType t = BISHOP; t <= QUEEN; ++t) {
      const int code = c * 8 + t;
      const u32 bit = attackBit[code];
      for (Square s = position.next(ListHead(code)); s < 120; s = position.next(s))
        if ((AttackInfo(s, to).kinds & bit) && ClearWay(s)) Add(s);
    }
    const Square king = position.KingSquare(c);
    if (king != to && KingDistance(king, to) == 1) Add(king);
  }

  // Removes and returns the cheapest attacker of colour c (the first of that
  // value in list order); the last entry takes its place.
  Square TakeCheapest(Colour c) {
    AttackerList& l = list[c];
    int best = 0;
    for (int i = 1; i < l.count; ++i)
      if (pieceValue[board[l.square[i]]] < pieceValue[board[l.square[best]]]) best = i;
    const Square s = l.square[best];
    l.square[best] = l.square[--l.count];
    return s;
  }
};

}  // namespace

i32 EvaluateExchange(const cPosition& position, Square from, Square to) {
  if (!OnBoard(from) || !OnBoard(to) || from == to) return 0;
  const u8* board = position.board();
  if (!IsPieceCode(board[from])) return 0;

  Exchange exchange(position, from, to);
  exchange.AddXray(from);
  const i32 captured = IsPieceCode(board[to]) ? pieceValue[board[to]] : 0;
  Colour side = ColourOf(board[from]) ^ 1;
  // Without a reply the capture simply wins what stands there.
  exchange.Collect(side);
  if (exchange.list[side].count == 0) return captured;
  exchange.Collect(side ^ 1);

  i32 gain[2 * MAX_ATTACKERS + 2];
  gain[0] = captured;
  i32 onSquare = pieceValue[board[from]];
  int n = 1;
  while (exchange.list[side].count > 0) {
    const Square attacker = exchange.TakeCheapest(side);
    exchange.AddXray(attacker);
    gain[n] = onSquare - gain[n - 1];
    onSquare = pieceValue[board[attacker]];
    side ^= 1;
    ++n;
  }
  for (int k = n - 2; k >= 0; --k) gain[k] = std::min(gain[k], -gain[k + 1]);
  return gain[0];
}
