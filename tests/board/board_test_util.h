// Shared helpers of the board tests: set-up, legal move lists, tree walks,
// recomputation of a position from scratch and stdout capture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/engine_params.h"
#include "board/fen.h"
#include "board/init.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "uci/capture_output.h"

namespace board_test {

// Sets rootPosition; fails the test on a rejected FEN.
inline void SetPosition(const std::string& fen) {
  // The tables are set up before the FEN is parsed. ASSERT_TRUE returns only from this helper, so
  // callers that must stop after a bad FEN should check HasFailure.
  InitBoardTables();
  ASSERT_TRUE(SetFen(fen.c_str())) << fen;
}

// Chess960 move text on or off for the scope of one object.
struct Chess960Text {
  // Saves the global flag and restores it on destruction, so one test's setting does not carry
  // into the next.
  explicit Chess960Text(bool on) : saved(engineParams.chess960) { engineParams.chess960 = on ? 1 : 0; }
  ~Chess960Text() { engineParams.chess960 = saved; }
  i32 saved;
};

inline std::string Text(MoveCode move) {
  // FormatMove writes into this buffer, and the returned std::string copies it before the buffer
  // goes out of scope.
  char buffer[8];
  return FormatMove(move, buffer);
}

inline std::vector<MoveCode> Codes(const MoveEntry* begin, const MoveEntry* end) {
  std::vector<MoveCode> moves;
  for (const MoveEntry* e = begin; e != end; ++e) moves.push_back(e->move);
  return moves;
}

// The generator is any callable taking (position, list) and returning the end of what it wrote.
template <class Generator>
std::vector<MoveCode> Generate(const cPosition& position, Generator generator) {
  MoveEntry list[MAX_MOVES];
  return Codes(list, generator(position, list));
}

inline std::vector<std::string> Texts(const std::vector<MoveCode>& moves) {
  std::vector<std::string> texts;
  for (MoveCode m : moves) texts.push_back(Text(m));
  return texts;
}

// Legality by making the move: the independent answer.
inline bool LeavesKingSafe(cPosition& position, MoveCode move) {
  MoveUndo undo;
  MakeMove(position, move, undo);
  bool safe = !IsSquareAttacked(position, position.KingSquare(static_cast<Colour>(position.opponent)),
                                static_cast<Colour>(position.sideToMove));
  UnmakeMove(position, move, undo);
  return safe;
}

// Keeps only the pseudo-legal moves from GenerateMoves that pass LeavesKingSafe, giving an answer
// built independently of GenerateLegalMoves.
inline std::vector<MoveCode> LegalByMake(cPosition& position) {
  std::vector<MoveCode> legal;
  for (MoveCode m : Generate(position, GenerateMoves))
    if (LeavesKingSafe(position, m)) legal.push_back(m);
  return legal;
}

// Calls visit(position) at every node of the legal tree down to depth plies
// (the root included); visit may stop the walk of a subtree by returning false.
template <class Visit>
void WalkTree(cPosition& position, int depth, Visit&& visit) {
  // visit runs before the depth test, so depth 0 visits only the root and depth 1 visits the root
  // plus one node for each legal move.
  if (!visit(position) || depth == 0) return;
  MoveEntry list[MAX_MOVES];
  // Each made move is unmade before the next one, so the position is unchanged when the walk
  // returns.
  MoveEntry* end = GenerateLegalMoves(position, list);
  for (MoveEntry* e = list; e != end; ++e) {
    MoveUndo undo;
    MakeMove(position, e->move, undo);
    WalkTree(position, depth - 1, visit);
    UnmakeMove(position, e->move, undo);
  }
}

// Positions rich in castling, en passant, promotions, pins and checks
// (one Chess960), shared by the generator tests.
inline const char* const kSpecialMoveFens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
    "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1",
    "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1",
    "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
};

// Calls check(position, fen) at every node of the trees of the shared
// positions and of extra, down to depth plies and at most maxNodes nodes a
// tree; stops at the first failure.
template <std::size_t N, class Check>
void ForEachSpecialNode(const char* const (&extra)[N], int depth, long maxNodes, Check&& check) {
  // The shared positions come first, then the caller's extra ones.
  std::vector<const char*> fens(std::begin(kSpecialMoveFens), std::end(kSpecialMoveFens));
  fens.insert(fens.end(), std::begin(extra), std::end(extra));
  for (const char* fen : fens) {
    SetPosition(fen);
    cPosition position;
    // The walk mutates a local copy, so rootPosition keeps the FEN just set.
    CopyPosition(position, rootPosition);
    long nodes = 0;
    WalkTree(position, depth, [&](cPosition& p) {
      // The count is per tree. Once it is over the limit, every further node returns false before
      // check runs, so the rest of that tree is skipped.
      if (++nodes > maxNodes) return false;
      check(p, fen);
      // A failure inside check stops descent below the failing node.
      return !::testing::Test::HasFailure();
    });
    // Stops at the first failing FEN and leaves the remaining positions untested.
    if (::testing::Test::HasFailure()) return;
  }
}

inline std::vector<int> ListSquares(const cPosition& position, int code) {
  std::vector<int> squares;
  // Values below 120 are squares. The first value of 120 or more, the next head or LIST_END, ends
  // this code's list.
  for (int n = position.next(ListHead(code)); n < 120; n = position.next(n)) squares.push_back(n);
  return squares;
}

// Every derived field equals its recomputation from the board alone; the
// detailed version below reports what differs.
inline bool IsConsistent(const cPosition& p) {
  // Rebuilds every derived field from the square bytes and compares the two. It returns false at
  // the first difference and reports nothing, which makes it cheap enough to call at every tree
  // node.
  const u8* board = p.board();
  u32 count[2][8] = {};
  i32 material[2] = {0, 0};
  i32 pieceSquare[2] = {0, 0};
  u8 files[2][16] = {};
  u64 key = 0, pawnKey = 0;
  u64 occupied[2] = {0, 0};
  u64 sets[16] = {};
  int men = 0;
  // The byte array holds 256 entries, with square = index - 64. Each byte that is not on the board
  // must hold OFF_BOARD.
  for (int i = 0; i < 256; ++i) {
    Square s = i - 64;
    int code = p.squares[i];
    if (!OnBoard(s)) {
      if (code != OFF_BOARD) return false;
      continue;
    }
    if (code == EMPTY_SQUARE) continue;
    if (code < 1 || code > 14 || TypeOf(code) < PAWN || TypeOf(code) > KING) return false;
    Colour c = ColourOf(code);
    PieceType t = TypeOf(code);
    ++men;
    // The bit is rank * 8 + file, so e4 (file 4, rank 3) sets bit 28.
    occupied[c] |= u64{1} << (RankOf(s) * 8 + FileOf(s));
    sets[code] |= u64{1} << (RankOf(s) * 8 + FileOf(s));
    count[c][t] += 1;
    // Kings add to the piece-square sums but not to material.
    if (t != KING) material[c] += pieceValue[code];
    pieceSquare[c] += pieceSquareTable[code][s];
    key ^= zobristPiece[code][ToSquare64(s)];
    if (t == PAWN) {
      pawnKey ^= zobristPiece[code][ToSquare64(s)];
      // File masks start at offset 4. A pawn on e2 (file 4, rank 1) sets bit 1 of files[c][8].
      files[c][4 + FileOf(s)] |= static_cast<u8>(1u << RankOf(s));
    }
  }
  // Besides the pieces, the key also takes the en passant term, the castling term and, with Black
  // to move, the side term.
  key ^= zobristEnPassant[ToSquare64(static_cast<Square>(p.epSquare))] ^ zobristCastling[p.castlingLost & 15];
  if (p.sideToMove == BLACK) key ^= zobristSide;
  if (p.key != key || p.pawnKey != pawnKey || p.opponent != (p.sideToMove ^ 1) || p.castlingLost > 15) return false;
  for (int code = 0; code < 16; ++code)
    if (p.pieceSets[code] != sets[code]) return false;
  for (int c = 0; c < 2; ++c) {
    if (count[c][KING] != 1) return false;
    for (int t = 0; t < 8; ++t)
      if (p.pieceCount[c][t] != (t == KING ? 0u : count[c][t])) return false;
    if (p.material[c] != material[c] || p.pieceSquareSum[c] != pieceSquare[c]) return false;
    if (p.occupied[c] != occupied[c]) return false;
    for (int f = 0; f < 16; ++f)
      if (p.pawnFileMasks[c][f] != files[c][f]) return false;
  }
  // Each colour forms one chain that starts at its king head and runs through every kind's head
  // down to pawns. Each head must come exactly where the previous kind's squares end.
  int listed = 0;
  for (int c = 0; c < 2; ++c) {
    int node = ListHead(c * 8 + KING);
    for (int t = KING; t >= PAWN; --t) {
      int code = c * 8 + t;
      if (node != ListHead(code)) return false;
      int prev = node;
      for (node = p.next(node); node < 120; node = p.next(node)) {
        // Counting pieces against men also ends the walk if the links form a loop.
        if (p.pieceLinks[node].prev != prev || board[node] != code || ++listed > men) return false;
        prev = node;
      }
      // Heads are linked too: the head that ends a chain must point back to that chain's last
      // square.
      if (node != LIST_END && p.pieceLinks[node].prev != prev) return false;
    }
    // The pawn list must be the last one in the colour's chain.
    if (node != LIST_END) return false;
  }
  // Every piece on the board must appear on exactly one list.
  if (listed != men) return false;
  // Checkers are verified only when there is a last move.
  if (p.lastMove != MOVE_NULL) {
    u32 found[2] = {0, 0};
    u32 n = 0;
    Square king = p.KingSquare(static_cast<Colour>(p.sideToMove));
    // Walks the side that just moved through its lists, skipping head nodes (values of 120 or
    // more), and stops after two checkers.
    for (int s = p.next(ListHead(p.opponent * 8 + KING)); s != LIST_END && n < 2; s = p.next(s)) {
      if (s >= 120) continue;
      int code = board[s];
      const AttackEntry& e = AttackInfo(s, king);
      // AttackInfo gives the kinds of piece that can reach the king from s and the step between
      // them. A slider also needs every square in between to be empty.
      if (!(e.kinds & attackBit[code])) continue;
      bool reaches = true;
      if (sliderKind[code])
        for (Square t = s + e.step; t != king; t += e.step)
          if (board[t] != EMPTY_SQUARE) reaches = false;
      if (reaches) found[n++] = static_cast<u32>(s);
    }
    if (p.checkerCount != n) return false;
    // The comparison ignores order, since either stored slot may hold a given checker.
    for (u32 i = 0; i < n; ++i)
      if (p.checkers[0] != found[i] && p.checkers[1] != found[i]) return false;
  }
  return true;
}

// Runs the same recomputation as IsConsistent, but through gtest checks, so a failure names the
// field that differs. It is reached only after the quick check has failed.
inline void ExpectConsistent(const cPosition& p, const std::string& where) {
  if (IsConsistent(p)) return;
  ADD_FAILURE() << "position not consistent";
  SCOPED_TRACE(where);
  const u8* board = p.board();
  u32 count[2][8] = {};
  i32 material[2] = {0, 0};
  i32 pieceSquare[2] = {0, 0};
  u8 files[2][16] = {};
  u64 key = 0, pawnKey = 0;
  u64 occupied[2] = {0, 0};
  u64 sets[16] = {};
  std::vector<int> expected[16];
  for (int i = 0; i < 256; ++i) {
    Square s = i - 64;
    int code = p.squares[i];
    if (!OnBoard(s)) {
      // ASSERT_* leaves this helper at the first bad byte, because later counts would be
      // meaningless.
      ASSERT_EQ(code, OFF_BOARD) << "byte " << i;
      continue;
    }
    if (code == EMPTY_SQUARE) continue;
    ASSERT_TRUE(code >= 1 && code <= 14 && TypeOf(code) >= PAWN && TypeOf(code) <= KING) << "square " << s;
    Colour c = ColourOf(code);
    PieceType t = TypeOf(code);
    count[c][t] += 1;
    occupied[c] |= u64{1} << (RankOf(s) * 8 + FileOf(s));
    sets[code] |= u64{1} << (RankOf(s) * 8 + FileOf(s));
    if (t != KING) material[c] += pieceValue[code];
    pieceSquare[c] += pieceSquareTable[code][s];
    key ^= zobristPiece[code][ToSquare64(s)];
    if (t == PAWN) {
      pawnKey ^= zobristPiece[code][ToSquare64(s)];
      files[c][4 + FileOf(s)] |= static_cast<u8>(1u << RankOf(s));
    }
    // Squares are pushed in ascending order, so each expected list is already sorted.
    expected[code].push_back(s);
  }
  key ^= zobristEnPassant[ToSquare64(static_cast<Square>(p.epSquare))] ^ zobristCastling[p.castlingLost];
  if (p.sideToMove == BLACK) key ^= zobristSide;
  EXPECT_EQ(p.key, key);
  EXPECT_EQ(p.pawnKey, pawnKey);
  EXPECT_EQ(p.opponent, p.sideToMove ^ 1);
  for (int code = 0; code < 16; ++code) EXPECT_EQ(p.pieceSets[code], sets[code]) << "squares of code " << code;
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(count[c][KING], 1u);
    for (int t = 0; t < 8; ++t)
      EXPECT_EQ(p.pieceCount[c][t], t == KING ? 0u : count[c][t]) << "colour " << c << " type " << t;
    EXPECT_EQ(p.material[c], material[c]);
    EXPECT_EQ(p.pieceSquareSum[c], pieceSquare[c]);
    EXPECT_EQ(p.occupied[c], occupied[c]) << "occupied squares of colour " << c;
    for (int f = 0; f < 16; ++f) EXPECT_EQ(p.pawnFileMasks[c][f], files[c][f]);
  }
  // Lists: each colour's chain runs through its heads in kind order and
  // holds exactly the squares of each code, with matching back links.
  for (int c = 0; c < 2; ++c) {
    int node = ListHead(c * 8 + KING);
    for (int t = KING; t >= PAWN; --t) {
      int code = c * 8 + t;
      EXPECT_EQ(node, ListHead(code));
      std::vector<int> got;
      int prev = node;
      for (node = p.next(node); node < 120; node = p.next(node)) {
        EXPECT_EQ(p.pieceLinks[node].prev, prev);
        got.push_back(node);
        prev = node;
        // Caps the walk at 64 entries so that a looping chain ends.
        if (got.size() > 64) break;
      }
      if (node != LIST_END) {
        EXPECT_EQ(p.pieceLinks[node].prev, prev);
      }
      // Order within a list is free, so only the sorted squares are compared.
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, expected[code]) << "list of code " << code;
    }
    EXPECT_EQ(node, LIST_END);
  }
  // Checkers: a full scan of the side that just moved.
  if (p.lastMove != MOVE_NULL) {
    std::vector<u32> checkers;
    Square king = p.KingSquare(static_cast<Colour>(p.sideToMove));
    // A full board scan is used here, independent of the lists, so broken lists cannot hide a
    // checker.
    for (Square s = 0; s < 120; ++s) {
      int code = board[s];
      if (!OnBoard(s) || code == EMPTY_SQUARE || ColourOf(code) != static_cast<int>(p.opponent)) continue;
      const AttackEntry& e = AttackInfo(s, king);
      if (!(e.kinds & attackBit[code])) continue;
      bool reaches = true;
      if (sliderKind[code])
        for (Square t = s + e.step; t != king; t += e.step)
          if (board[t] != EMPTY_SQUARE) reaches = false;
      if (reaches) checkers.push_back(static_cast<u32>(s));
    }
    // The count is capped at 2 so that no read goes past the two stored slots.
    std::vector<u32> got(p.checkers, p.checkers + std::min<u32>(p.checkerCount, 2));
    std::sort(got.begin(), got.end());
    // At most two checkers are stored, so the recomputed list is cut to the same length.
    if (checkers.size() > 2) checkers.resize(2);
    EXPECT_EQ(p.checkerCount, checkers.size());
    EXPECT_EQ(got, checkers);
  }
}

// Compares the square bytes and every scalar and array field, but not the piece links, whose order
// may differ between equal positions.
inline bool SameExceptListOrder(const cPosition& a, const cPosition& b) {
  if (std::memcmp(a.squares, b.squares, sizeof a.squares) != 0) return false;
  if (a.lastMove != b.lastMove || a.epSquare != b.epSquare || a.castlingLost != b.castlingLost ||
      a.halfMoveClock != b.halfMoveClock || a.gamePly != b.gamePly || a.sideToMove != b.sideToMove ||
      a.opponent != b.opponent || a.checkerCount != b.checkerCount || a.checkers[0] != b.checkers[0] ||
      a.checkers[1] != b.checkers[1] || a.key != b.key || a.pawnKey != b.pawnKey)
    return false;
  if (std::memcmp(a.pieceCount, b.pieceCount, sizeof a.pieceCount) != 0 ||
      std::memcmp(a.material, b.material, sizeof a.material) != 0 ||
      std::memcmp(a.pieceSquareSum, b.pieceSquareSum, sizeof a.pieceSquareSum) != 0 ||
      std::memcmp(a.pawnFileMasks, b.pawnFileMasks, sizeof a.pawnFileMasks) != 0)
    return false;
  // Only the entries up to gamePly are compared, capped at KEY_HISTORY_SIZE; entries beyond that
  // may differ.
  u32 plies = std::min<u32>(a.gamePly, KEY_HISTORY_SIZE);
  if (std::memcmp(a.keyHistory, b.keyHistory, plies * sizeof(u64)) != 0) return false;
  // With equal boards, consistent lists hold equal sets (the caller checks
  // consistency).
  return true;
}

// Equality of every field except the order within the piece lists.
inline void ExpectSameExceptListOrder(const cPosition& a, const cPosition& b, const std::string& where) {
  // On the quick path both positions match and b's lists are consistent. Otherwise every field is
  // reported separately.
  if (SameExceptListOrder(a, b) && IsConsistent(b)) return;
  SCOPED_TRACE(where);
  // Stops at the first differing board byte, because the remaining comparisons depend on equal
  // boards.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(a.squares[i], b.squares[i]) << "byte " << i;
  EXPECT_EQ(a.lastMove, b.lastMove);
  EXPECT_EQ(a.epSquare, b.epSquare);
  EXPECT_EQ(a.castlingLost, b.castlingLost);
  EXPECT_EQ(a.halfMoveClock, b.halfMoveClock);
  EXPECT_EQ(a.gamePly, b.gamePly);
  EXPECT_EQ(a.sideToMove, b.sideToMove);
  EXPECT_EQ(a.opponent, b.opponent);
  for (int c = 0; c < 2; ++c) {
    for (int t = 0; t < 8; ++t) EXPECT_EQ(a.pieceCount[c][t], b.pieceCount[c][t]);
    EXPECT_EQ(a.material[c], b.material[c]);
    EXPECT_EQ(a.pieceSquareSum[c], b.pieceSquareSum[c]);
    for (int f = 0; f < 16; ++f) EXPECT_EQ(a.pawnFileMasks[c][f], b.pawnFileMasks[c][f]);
  }
  EXPECT_EQ(a.checkerCount, b.checkerCount);
  EXPECT_EQ(a.checkers[0], b.checkers[0]);
  EXPECT_EQ(a.checkers[1], b.checkers[1]);
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.pawnKey, b.pawnKey);
  for (u32 i = 0; i < a.gamePly && i < KEY_HISTORY_SIZE; ++i) EXPECT_EQ(a.keyHistory[i], b.keyHistory[i]);
  for (int code = 1; code <= 14; ++code) {
    if (code == 7 || code == 8) continue;
    // Lists are compared as sorted square sets, one code at a time.
    std::vector<int> la = ListSquares(a, code), lb = ListSquares(b, code);
    std::sort(la.begin(), la.end());
    std::sort(lb.begin(), lb.end());
    EXPECT_EQ(la, lb) << "list of code " << code;
  }
}

// Runs f with standard output sent to a temporary file; returns what was written.
template <class F>
std::string CaptureStdout(F&& f) {
  // Output is captured only while f runs; the captured text is returned as a string.
  return CaptureOutput(f);
}

}  // namespace board_test
