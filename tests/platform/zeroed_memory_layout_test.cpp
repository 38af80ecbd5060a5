// Zeroed memory: the 2 MB alignment that carved chunks rely on, and clears
// of a part that leave the bytes around it alone.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "platform/zeroed_memory.h"

namespace {

constexpr std::size_t MB2 = std::size_t{2} << 20;

TEST(ZeroedMemory, LargeAllocationsAreAlignedAndWholeUsable) {
  for (std::size_t bytes : {MB2, MB2 + 1, 5 * MB2 + 4097, std::size_t{64} << 20}) {
    auto* memory = static_cast<unsigned char*>(AllocateZeroed(bytes));
    ASSERT_NE(memory, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % MB2, 0u) << bytes;
    EXPECT_EQ(memory[0] | memory[bytes / 2] | memory[bytes - 1], 0) << bytes;
    memory[0] = memory[bytes - 1] = 1;
    FreeZeroed(memory, bytes);
  }
}

TEST(ZeroedMemory, ClearingAPartKeepsItsNeighbours) {
  const std::size_t bytes = 40 * 4096;
  auto* memory = static_cast<unsigned char*>(AllocateZeroed(bytes));
  ASSERT_NE(memory, nullptr);
  // Ragged ends inside pages, whole pages between them, some never touched.
  const std::size_t from = 4096 + 100;
  const std::size_t to = bytes - 4096 - 200;
  for (std::size_t i = 0; i < bytes; i += (i < bytes / 2 ? 1 : 4096)) memory[i] = 0x77;
  memory[from - 1] = memory[from] = memory[to - 1] = memory[to] = 0x77;
  ClearZeroed(memory + from, to - from);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const bool outside = i < from || i >= to;
    const bool written = i < bytes / 2 || i % 4096 == 0 || i == from - 1 || i == to;
    if (memory[i] != (outside && written ? 0x77 : 0)) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);
  FreeZeroed(memory, bytes);
}

}  // namespace
