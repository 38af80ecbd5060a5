// Index memory: pieces of every size, freed in any order, never overlap and
// keep their contents; chunks emptied and refilled serve again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tablebases/index_memory.h"

namespace {

// Records one live allocation with its size and the byte written through all of it. If any other
// piece overlaps it, that byte is overwritten, and Intact finds the change.
struct Piece {
  unsigned char* memory;
  std::size_t bytes;
  unsigned char fill;
};

bool Intact(const Piece& piece) {
  for (std::size_t i = 0; i < piece.bytes; ++i)
    if (piece.memory[i] != piece.fill) return false;
  return true;
}

// The fixed seed makes every run repeat. Sizes sit on both sides of 64 and 524,288 bytes. About
// one round in three checks and frees a random live piece. Above 40 live pieces, all are checked
// and freed at once, emptying memory for reuse. The last line shows that freeing null is accepted.
TEST(IndexMemory, PiecesStayApartAndIntact) {
  std::mt19937 random(9);
  std::vector<Piece> live;
  const std::size_t sizes[] = {1, 7, 64, 65, 4096, 20700, 300000, 524288, 524289, 700000};
  for (int round = 0; round < 400; ++round) {
    if (!live.empty() && random() % 3 == 0) {
      const std::size_t which = random() % live.size();
      ASSERT_TRUE(Intact(live[which])) << round;
      FreeIndexMemory(live[which].memory);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(which));
      continue;
    }
    const std::size_t bytes = sizes[random() % std::size(sizes)];
    Piece piece{static_cast<unsigned char*>(AllocateIndexMemory(bytes)), bytes, static_cast<unsigned char>(round)};
    ASSERT_NE(piece.memory, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece.memory) % 64, 0u);
    std::memset(piece.memory, piece.fill, bytes);
    live.push_back(piece);
    if (live.size() > 40) {
      for (const Piece& other : live) ASSERT_TRUE(Intact(other)) << round;
      for (const Piece& other : live) FreeIndexMemory(other.memory);
      live.clear();
    }
  }
  for (const Piece& piece : live) {
    EXPECT_TRUE(Intact(piece));
    FreeIndexMemory(piece.memory);
  }
  FreeIndexMemory(nullptr);
}

}  // namespace
