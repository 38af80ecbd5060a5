// Clearing zeroed memory: every byte reads as zero afterwards, whichever of
// its pages were written, only read or never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "platform/zeroed_memory.h"

namespace {

constexpr std::size_t PAGE = 4096;

bool AllZero(const unsigned char* memory, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i)
    if (memory[i] != 0) return false;
  return true;
}

// Sizes: a few pages and a ragged end; and more pages than one residency
// query covers, so that runs cross its boundary.
class ClearZeroedTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ClearZeroedTest, WrittenReadAndUntouchedPagesAllReadZero) {
  const std::size_t bytes = GetParam();
  auto* memory = static_cast<unsigned char*>(AllocateZeroed(bytes));
  ASSERT_NE(memory, nullptr);
  ASSERT_TRUE(AllZero(memory, bytes));   // reading maps pages without writing them
  const std::size_t pages = (bytes + PAGE - 1) / PAGE;
  for (int round = 0; round < 2; ++round) {
    // Written: every third page, two neighbours across page 4096, the last byte.
    for (std::size_t p = 0; p < pages; p += 3) memory[std::min(p * PAGE + 100 * round, bytes - 1)] = 0xA5;
    for (std::size_t p : {std::size_t{4095}, std::size_t{4096}})
      if (p < pages) memory[p * PAGE + 1] = 0x5A;
    memory[bytes - 1] = 0xFF;
    ClearZeroed(memory, bytes);
    EXPECT_TRUE(AllZero(memory, bytes)) << "round " << round;
  }
  FreeZeroed(memory, bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClearZeroedTest,
                         ::testing::Values(PAGE * 7 + 123, std::size_t{2} << 20, 4100 * PAGE + 5));

TEST(ClearZeroed, NothingToClearIsIgnored) {
  ClearZeroed(nullptr, 4096);
  unsigned char* memory = static_cast<unsigned char*>(AllocateZeroed(PAGE));
  ASSERT_NE(memory, nullptr);
  memory[0] = 1;
  ClearZeroed(memory, 0);
  EXPECT_EQ(memory[0], 1);
  FreeZeroed(memory, PAGE);
}

}  // namespace
