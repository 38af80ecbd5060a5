// Shared set-up of the book tests: board tables, positions, move text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/init.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "book/ctg_writer.h"

namespace ctgtest {

// Shared helpers for the book tests, all working on the global rootPosition. PrepareBoard
// initialises the board tables once, SetPosition loads a FEN, and PlayMoves applies moves that
// stay made. The helpers also format moves as text and list the legal moves by make-and-test. They
// convert between the book's position encoding and a byte vector so that encodings can be compared
// with written expectations.
inline void PrepareBoard() {
  static const bool ready = [] {
    InitBoardTables();
    return true;
  }();
  (void)ready;
}

inline void SetPosition(const std::string& fen) {
  PrepareBoard();
  // A fatal assertion here returns only from this helper, so the calling test keeps running unless
  // it checks for failure itself.
  ASSERT_TRUE(SetFen(fen.c_str())) << fen;
}

inline std::string MoveText(MoveCode move) {
  // The text starts out as "0000", so move code 0 formats as the null-move text without calling
  // FormatMove.
  char text[16] = "0000";
  if (move != 0) FormatMove(move, text);
  return text;
}

// Plays moves in coordinate notation on rootPosition, kept made.
inline void PlayMoves(const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    MoveCode move = ParseMove(text.c_str());
    ASSERT_NE(move, 0u) << text;
    MoveUndo undo;
    MakeMove(rootPosition, move, undo);
  }
}

inline std::vector<u8> EngineEncoding() {
  EncodedPosition encoded;
  // A position the book cannot encode comes back as an empty vector.
  if (!theBook.EncodePosition(encoded)) return {};
  return std::vector<u8>(encoded.bytes, encoded.bytes + encoded.length);
}

inline EncodedPosition ToEncoded(const std::vector<u8>& bytes) {
  EncodedPosition encoded{};
  // At most the array's capacity is copied, and any unfilled bytes stay zero from value
  // initialisation.
  for (std::size_t i = 0; i < bytes.size() && i < sizeof encoded.bytes; ++i) encoded.bytes[i] = bytes[i];
  encoded.length = static_cast<u32>(bytes.size());
  return encoded;
}

inline std::vector<MoveCode> LegalMoves() {
  MoveEntry list[MAX_MOVES];
  // Pseudo-legal moves are generated first, and only those that leave the king safe after
  // make-and-test are kept.
  MoveEntry* end = GenerateMoves(rootPosition, list);
  std::vector<MoveCode> moves;
  for (MoveEntry* e = list; e < end; ++e)
    if (IsLegalByMake(rootPosition, e->move)) moves.push_back(e->move);
  return moves;
}

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace ctgtest
