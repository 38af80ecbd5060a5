// Finding a position's page through the index, and its entry on the page.
#include <cstring>
#include "book/book.h"
#include "book/book_io.h"

// Probes slot (hash & mask) + mask for masks 1, 3, 7, ...: hash binary 110 gives slots 1, 5, 13;
// slots below lowerBound are not read.
bool cBook::FindPage(u32 hash, i32& page) {
  if (!IsOpen()) return false;
  // The mask grows 1, 3, 7, ... and stops at 32 bits whatever the bounds say.
  for (u64 mask = 1; mask <= 0xFFFFFFFFull; mask = 2 * mask + 1) {
    const u64 slot = (hash & mask) + mask;
    if (slot >= lowerBound) {
      u8 word[4];
      // Index words start after a 16-byte header, four bytes each.
      if (ReadAt(ctoFile, 16 + 4 * slot, word, sizeof word) != sizeof word) return false;
      const i32 value = static_cast<i32>(ReadBigEndian(word, 4));
      // A negative word is an empty slot, so the mask keeps widening.
      if (value >= 0) {
        page = value;
        return true;
      }
    }
    if (slot > upperBound) break;
  }
  return false;
}

bool ParseBookPage(const u8* page, std::size_t size, const EncodedPosition& encoded, BookEntry& entry) {
  if (size < 4 || encoded.length == 0 || encoded.length > BOOK_MAX_ENCODED_LENGTH) return false;
  // The entry count is in the first two bytes, and entries start at byte 4.
  const u32 count = ReadBigEndian(page, 2);
  std::size_t at = 4;
  for (u32 n = 0; n < count; ++n) {
    // Every entry must lie wholly within the bytes read before it is used.
    if (at >= size) return false;
    const std::size_t positionLength = page[at] & 31;
    // The strict test keeps the move-block length byte, at at + positionLength, inside the buffer.
    if (positionLength == 0 || at + positionLength >= size) return false;
    const std::size_t moveBlock = page[at + positionLength];
    // The block length counts its own byte plus two per move: 7 means 3 moves.
    if (moveBlock == 0 || (moveBlock - 1) / 2 > BOOK_MAX_MOVES) return false;
    const std::size_t next = at + positionLength + moveBlock + BOOK_STATISTICS_SIZE;
    if (next > size) return false;

    if (positionLength == encoded.length && std::memcmp(page + at, encoded.bytes, positionLength) == 0) {
      const u8* moves = page + at + positionLength + 1;
      // Statistics follow the moves; wins, losses and draws are 3-byte big-endian at offsets 3, 6
      // and 9, the recommendation at 30.
      const u8* statistics = moves + moveBlock - 1;
      entry = {};
      entry.moveCount = static_cast<i32>((moveBlock - 1) / 2);
      std::memcpy(entry.moveBytes, moves, 2 * static_cast<std::size_t>(entry.moveCount));
      entry.wins = ReadBigEndian(statistics + 3, 3);
      entry.losses = ReadBigEndian(statistics + 6, 3);
      entry.draws = ReadBigEndian(statistics + 9, 3);
      entry.recommendation = statistics[30];
      return true;
    }
    at = next;
  }
  return false;
}

bool cBook::ReadEntry(i32 page, const EncodedPosition& encoded, BookEntry& entry) {
  if (page < 0 || !IsOpen()) return false;
  u8 buffer[BOOK_PAGE_SIZE];
  // Page n starts at (n + 1) * 4096, so the file's first 4096 bytes hold no page.
  const u64 offset = (static_cast<u64>(page) + 1) * BOOK_PAGE_SIZE;
  const std::size_t got = ReadAt(ctgFile, offset, buffer, sizeof buffer);
  return got > 0 && ParseBookPage(buffer, got, encoded, entry);
}

bool cBook::ProbePosition(BookEntry& entry) {
  EncodedPosition encoded;
  i32 page = 0;
  // Each step runs only when the one before it succeeded.
  return IsOpen() && EncodePosition(encoded) && FindPage(HashPosition(encoded), page) &&
         ReadEntry(page, encoded, entry);
}
