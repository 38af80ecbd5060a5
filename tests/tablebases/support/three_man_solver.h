// Retrograde solver of the three-man endings king and queen, rook or pawn
// against king, with its own move rules (independent of the engine's), and
// the encoding of its results as Nalimov table files.
#pragma once
#include <cstdlib>
#include <vector>

#include "board/types.h"
#include "tablebases/descriptors.h"

namespace tbtest {

enum class Extra { Queen, Rook, Pawn };

constexpr i16 DRAW_OR_UNKNOWN = -1;
constexpr i16 ILLEGAL_STATE = -2;

inline int File64(int s) { return s & 7; }
inline int Rank64(int s) { return s >> 3; }
inline bool Touch(int a, int b) {
  int df = File64(a) - File64(b), dr = Rank64(a) - Rank64(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}
// Square64 after a step of (df, dr), or -1 off the board.
inline int Step(int s, int df, int dr) {
  int f = File64(s) + df, r = Rank64(s) + dr;
  return (f < 0 || f > 7 || r < 0 || r > 7) ? -1 : r * 8 + f;
}
constexpr int kingSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// White has its king and one extra man (queen, rook or pawn), Black only its
// king. Values: ILLEGAL_STATE; DRAW_OR_UNKNOWN; for White to move n = mate in
// n moves; for Black to move n = mated in n moves (0: checkmated now).
class ThreeManTable {
 public:
  explicit ThreeManTable(Extra extra) : extra_(extra), value_(64 * 64 * 64 * 2, DRAW_OR_UNKNOWN) {}

  static int Index(int wk, int bk, int x, int stm) { return ((wk * 64 + bk) * 64 + x) * 2 + stm; }
  i16 Value(int wk, int bk, int x, int stm) const { return value_[Index(wk, bk, x, stm)]; }
  Extra extra() const { return extra_; }

  // Does the extra man on x attack target, with the white king on wk as the
  // only possible blocker (the black king is the target or has left)?
  bool Attacks(int x, int target, int wk) const {
    if (extra_ == Extra::Pawn) return Rank64(target) == Rank64(x) + 1 && (File64(target) - File64(x) == 1 || File64(x) - File64(target) == 1);
    int df = File64(target) - File64(x), dr = Rank64(target) - Rank64(x);
    if (df == 0 && dr == 0) return false;
    const bool straight = df == 0 || dr == 0;
    const bool diagonal = df == dr || df == -dr;
    if (!straight && !(diagonal && extra_ == Extra::Queen)) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int s = Step(x, sf, sr); s != target; s = Step(s, sf, sr))
      if (s == wk) return false;
    return true;
  }

  bool Legal(int wk, int bk, int x, int stm) const {
    if (wk == bk || wk == x || bk == x || Touch(wk, bk)) return false;
    if (extra_ == Extra::Pawn && (Rank64(x) == 0 || Rank64(x) == 7)) return false;
    return stm == BLACK || !Attacks(x, bk, wk);
  }

  // Black's moves: calls onMove(new bk) for each legal king move that does not
  // capture; returns true when the king can take the unprotected man.
  template <typename F>
  bool BlackMoves(int wk, int bk, int x, F onMove) const {
    bool safeCapture = false;
    for (auto& d : kingSteps) {
      int t = Step(bk, d[0], d[1]);
      if (t < 0 || t == wk || Touch(t, wk)) continue;
      if (t == x) {
        safeCapture = true;   // x is not next to the white king here
        continue;
      }
      if (!Attacks(x, t, wk)) onMove(t);
    }
    return safeCapture;
  }

  // White's moves inside the table: onMove(wk, x) of the position with Black
  // to move; onPromotion(square) for a pawn reaching the last rank.
  template <typename F, typename P>
  void WhiteMoves(int wk, int bk, int x, F onMove, P onPromotion) const {
    for (auto& d : kingSteps) {
      int t = Step(wk, d[0], d[1]);
      if (t >= 0 && t != x && t != bk && !Touch(t, bk)) onMove(t, x);
    }
    if (extra_ == Extra::Pawn) {
      int t = x + 8;
      if (t == wk || t == bk) return;
      if (Rank64(t) == 7) {
        onPromotion(t);
        return;
      }
      onMove(wk, t);
      if (Rank64(x) == 1 && x + 16 != wk && x + 16 != bk) onMove(wk, x + 16);
      return;
    }
    for (auto& d : kingSteps) {
      if (extra_ == Extra::Rook && d[0] != 0 && d[1] != 0) continue;
      for (int t = Step(x, d[0], d[1]); t >= 0 && t != wk && t != bk; t = Step(t, d[0], d[1])) onMove(wk, t);
    }
  }

  // Positions with White to move from which a white move reaches (wk, bk, x).
  template <typename F>
  void WhitePredecessors(int wk, int bk, int x, F onPredecessor) const {
    for (auto& d : kingSteps) {
      int t = Step(wk, d[0], d[1]);
      if (t >= 0 && t != x && t != bk && !Touch(t, bk) && Legal(t, bk, x, WHITE)) onPredecessor(t, x);
    }
    if (extra_ == Extra::Pawn) {
      if (Rank64(x) >= 2 && x - 8 != wk && x - 8 != bk) {
        if (Legal(wk, bk, x - 8, WHITE)) onPredecessor(wk, x - 8);
        if (Rank64(x) == 3 && x - 16 != wk && x - 16 != bk && Legal(wk, bk, x - 16, WHITE)) onPredecessor(wk, x - 16);
      }
      return;
    }
    for (auto& d : kingSteps) {
      if (extra_ == Extra::Rook && d[0] != 0 && d[1] != 0) continue;
      for (int t = Step(x, d[0], d[1]); t >= 0 && t != wk && t != bk; t = Step(t, d[0], d[1]))
        if (Legal(wk, bk, t, WHITE)) onPredecessor(wk, t);
    }
  }

  // Retrograde analysis; promotions look up the queen and rook tables.
  void Solve(const ThreeManTable* queenTable = nullptr, const ThreeManTable* rookTable = nullptr) {
    std::vector<int> movesLeft(value_.size(), 0);
    std::vector<char> settled(value_.size(), 0);
    std::vector<std::vector<int>> lossAt(1), winAt(2), promotionWinAt(2);
    auto grow = [](std::vector<std::vector<int>>& buckets, std::size_t n) {
      if (buckets.size() <= n) buckets.resize(n + 1);
    };
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; ++bk)
        for (int x = 0; x < 64; ++x) {
          for (int stm = 0; stm < 2; ++stm)
            if (!Legal(wk, bk, x, stm)) value_[Index(wk, bk, x, stm)] = ILLEGAL_STATE;
          if (Legal(wk, bk, x, BLACK)) {
            const int b = Index(wk, bk, x, BLACK);
            int moves = 0;
            const bool capture = BlackMoves(wk, bk, x, [&](int) { ++moves; });
            if (capture) {
              settled[b] = 1;   // taking the man draws
            } else if (moves == 0) {
              settled[b] = 1;
              if (Attacks(x, bk, wk)) {
                value_[b] = 0;
                lossAt[0].push_back(b);
              }
            }
            movesLeft[b] = moves;
          }
          if (extra_ == Extra::Pawn && Legal(wk, bk, x, WHITE)) {
            int best = -1;
            WhiteMoves(wk, bk, x, [](int, int) {}, [&](int t) {
              for (const ThreeManTable* table : {queenTable, rookTable}) {
                if (!table) continue;
                const i16 v = table->Value(wk, bk, t, BLACK);
                if (v >= 0 && (best < 0 || v + 1 < best)) best = v + 1;
              }
            });
            if (best > 0) {
              grow(promotionWinAt, static_cast<std::size_t>(best));
              promotionWinAt[best].push_back(Index(wk, bk, x, WHITE));
            }
          }
        }
    for (std::size_t d = 0; d < lossAt.size(); ++d) {
      const i16 win = static_cast<i16>(d + 1);
      grow(winAt, d + 1);
      for (int b : lossAt[d]) {
        const int x = (b >> 1) & 63, bk = (b >> 7) & 63, wk = b >> 13;
        WhitePredecessors(wk, bk, x, [&](int pwk, int px) {
          const int w = Index(pwk, bk, px, WHITE);
          if (!settled[w]) {
            settled[w] = 1;
            value_[w] = win;
            winAt[d + 1].push_back(w);
          }
        });
      }
      if (d + 1 < promotionWinAt.size()) {
        for (int w : promotionWinAt[d + 1]) {
          if (!settled[w]) {
            settled[w] = 1;
            value_[w] = win;
            winAt[d + 1].push_back(w);
          }
        }
      }
      for (int w : winAt[d + 1]) {
        const int x = (w >> 1) & 63, bk = (w >> 7) & 63, wk = w >> 13;
        for (auto& step : kingSteps) {
          const int t = Step(bk, step[0], step[1]);
          if (t < 0 || t == wk || t == x || Touch(t, wk)) continue;
          const int b = Index(wk, t, x, BLACK);
          if (settled[b] || --movesLeft[b] > 0) continue;
          settled[b] = 1;
          value_[b] = win;
          grow(lossAt, d + 1);
          lossAt[d + 1].push_back(b);
        }
      }
      if (d + 1 == lossAt.size() && d + 2 < promotionWinAt.size()) grow(lossAt, d + 1);
    }
  }

  // Longest mate (White to move) and longest defence (Black to move).
  int LongestWin(int stm) const {
    int longest = 0;
    for (std::size_t i = 0; i < value_.size(); ++i)
      if (static_cast<int>(i & 1) == stm && value_[i] > longest) longest = value_[i];
    return longest;
  }

 private:
  Extra extra_;
  std::vector<i16> value_;
};

// Byte entry of a value: a win in n moves is 127 - n, a loss in n moves
// n - 126, a draw 0.
inline i8 EncodeEntry(i16 value, int stm) {
  if (value < 0) return 0;
  return static_cast<i8>(stm == WHITE ? 127 - value : value - 126);
}

inline int ExtraSlot(Extra extra) {
  return extra == Extra::Queen ? SquareListSlot(QUEEN) : extra == Extra::Rook ? SquareListSlot(ROOK) : SquareListSlot(PAWN);
}

// The file of one side of the table (side 0: White, the man's side, to move),
// entry by entry through the record's index function. Entries no legal
// position takes stay 127 (not available). Every legal position must map
// below the entry count, and positions sharing an entry must agree: each
// failure counts in conflicts.
inline std::vector<u8> EncodeSide(const ThreeManTable& table, const TablebaseDescriptor& record, int side,
                                  int& conflicts) {
  std::vector<u8> entries(record.entryCount[side], 127);
  std::vector<char> written(entries.size(), 0);
  for (int wk = 0; wk < 64; ++wk)
    for (int bk = 0; bk < 64; ++bk)
      for (int x = 0; x < 64; ++x) {
        if (!table.Legal(wk, bk, x, side)) continue;
        SquareList first{}, second{};
        first[SQUARE_LIST_KING] = static_cast<u32>(wk);
        first[ExtraSlot(table.extra())] = static_cast<u32>(x);
        second[SQUARE_LIST_KING] = static_cast<u32>(bk);
        const u64 index = record.indexFunctions[side](first, second, NO_EN_PASSANT, 0);
        if (index >= entries.size()) {
          ++conflicts;
          continue;
        }
        const u8 byte = static_cast<u8>(EncodeEntry(table.Value(wk, bk, x, side), side));
        if (written[index] && entries[index] != byte) ++conflicts;
        entries[index] = byte;
        written[index] = 1;
      }
  return entries;
}

}  // namespace tbtest
