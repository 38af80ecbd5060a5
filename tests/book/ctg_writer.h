// A small writer of CTG books (.ctg pages, .cto index, .ctb bounds) for the
// tests. Positions are kept as FEN-level text boards and encoded here on
// their own, apart from the engine's encoder.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "board/types.h"
#include "../support/temp_directory.h"

namespace ctgtest {

// A board as a FEN shows it, with just enough rules to play book moves.
struct TextPosition {
  char board[8][8];      // [rank][file]; '.' for empty, else the FEN letter
  bool whiteToMove = true;
  bool castle[4] = {};   // K Q k q
  int epFile = -1;       // the FEN's en-passant file, -1 for none
  int epRank = -1;

  static TextPosition FromFen(const std::string& fen);
  // Plays a move in coordinate notation (castling as the king's step, a
  // promotion letter optional: queen by default).
  TextPosition After(const std::string& move) const;
  std::vector<u8> Encode() const;
  // The CTG move code of a move of this position; -1 when the table has none.
  int MoveCodeOf(const std::string& move) const;

  bool Mirrored() const;
  bool EnPassantCapturable() const;
};

struct EntryStats {
  u32 wins = 0, losses = 0, draws = 0;   // from the side to move of the entry
  u8 recommendation = 0;
};

struct BookMoveSpec {
  std::string move;
  u8 annotation = 0;
};

class BookWriter {
 public:
  // The entry of a position: its moves (in this order) and its statistics.
  void Add(const TextPosition& position, const std::vector<BookMoveSpec>& moves, EntryStats stats = {});
  void Add(const std::string& fen, const std::vector<BookMoveSpec>& moves, EntryStats stats = {}) {
    Add(TextPosition::FromFen(fen), moves, stats);
  }
  // An entry from raw parts: encoded position, move pairs, statistics.
  void AddRaw(const std::vector<u8>& encoded, const std::vector<u8>& movePairs, EntryStats stats);

  // Writes dir/name.ctg, .cto and .ctb; positions are indexed with masks of
  // indexBits bits. Returns the path of the .ctg file.
  std::string Write(const std::string& dir, const std::string& name, int indexBits = 4) const;

 private:
  std::map<std::string, std::vector<u8>> entries_;   // encoded position (as bytes) -> rest of the entry
};

// The statistics block and entry bytes as they stand on a page.
std::vector<u8> EntryBytes(const std::vector<u8>& encoded, const std::vector<u8>& movePairs, EntryStats stats);

// Raw files: pages (each up to 4096 bytes, padded), index slots, bounds.
void WriteBookFiles(const std::string& ctgPath, const std::vector<std::vector<u8>>& pages,
                    const std::vector<i32>& slots, u32 lowerBound, u32 upperBound);

// A fresh temporary directory, removed by its destructor.
class TempDir : public testsupport::TempDirectory {
 public:
  TempDir() : TempDirectory("vorna_book_") {}
};

}  // namespace ctgtest
