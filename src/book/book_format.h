// CTG book records: the encoded position, one position's entry, the file
// constants and the page parser.
#pragma once
#include <cstddef>
#include "board/types.h"

constexpr int BOOK_PAGE_SIZE = 4096;
constexpr int BOOK_MAX_MOVES = 50;
constexpr std::size_t BOOK_PATH_SIZE = 1024;   // paths of this length or more are refused
constexpr u32 BOOK_MAX_ENCODED_LENGTH = 31;    // the header keeps the length in 5 bits
constexpr int BOOK_STATISTICS_SIZE = 33;
constexpr u32 BOOK_NEVER_PLAY = 64;            // recommendation byte of a position not to be reached
constexpr u32 BOOK_RECOMMENDED = 128;

// Header byte: the length in the low 5 bits, then these two flags.
constexpr u8 ENCODED_EN_PASSANT_FLAG = 32;
constexpr u8 ENCODED_CASTLING_FLAG = 64;

struct EncodedPosition {
  u8 bytes[64];
  u32 length;     // bytes in use, header included
};

struct BookEntry {
  i32 moveCount;                         // move pairs in moveBytes
  u8 moveBytes[2 * BOOK_MAX_MOVES];      // (move code, annotation) pairs
  u32 wins;                              // seen from the side to move of the entry
  u32 losses;
  u32 draws;
  u32 recommendation;
};

// Looks for the entry of `encoded` among the entries of one page whose first
// `size` bytes are given (size may be short at the end of the file). A page
// whose counts or lengths run past those bytes, or an entry with a move
// block of length 0 or of more than 50 moves met before the match, makes the
// position "not in book": false. Never reads outside page[0..size).
bool ParseBookPage(const u8* page, std::size_t size, const EncodedPosition& encoded, BookEntry& entry);
