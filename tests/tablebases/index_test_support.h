// Square lists from short texts such as "Ke1 Bc4 Pb5" for the index tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tablebases/descriptors.h"
#include "tablebases/index_tables.h"

namespace index_test {

// The text is not validated. "e4" gives 3 * 8 + 4 = 28.
inline int SquareFromText(const char* text) { return (text[1] - '1') * 8 + (text[0] - 'a'); }

// Any letter not listed, including 'K', yields KING.
inline PieceType TypeFromLetter(char letter) {
  switch (letter) {
    case 'P': return PAWN;
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'Q': return QUEEN;
    default: return KING;
  }
}

// Men of one kind take consecutive slots in the order written.
inline SquareList ListFromText(const std::string& text) {
  SquareList list;
  for (u32& s : list.squares) s = 0;
  int used[7] = {};
  // Tokens are four characters apart, as in "Ke8 Pd7". The condition needs three characters left,
  // so for length 7 it reads offsets 0 and 4 and stops at 8.
  for (std::size_t i = 0; i + 2 < text.size() + 1; i += 4) {
    PieceType type = TypeFromLetter(text[i]);
    int square = SquareFromText(text.c_str() + i + 1);
    if (type == KING) {
      // A second king in the text overwrites the first.
      list[SQUARE_LIST_KING] = static_cast<u32>(square);
    } else {
      // used[type] counts the men of that type already placed, so a second pawn lands one slot
      // after the first.
      list[SquareListSlot(type) + used[type]++] = static_cast<u32>(square);
    }
  }
  return list;
}

inline u64 Index(const char* name, int side, const std::string& first, const std::string& second, u32 invert = 0) {
  // An unknown name gives id 0. This records a test failure and returns ENTRY_NOT_AVAILABLE
  // instead of indexing descriptor 0.
  int id = FindTableByName(name);
  EXPECT_NE(id, 0) << name;
  if (id == 0) return ENTRY_NOT_AVAILABLE;
  return tablebaseDescriptors[id].indexFunctions[side](ListFromText(first), ListFromText(second), NO_EN_PASSANT,
                                                       invert);
}

class IndexTablesReady : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildIndexTables(); }
};

}  // namespace index_test
