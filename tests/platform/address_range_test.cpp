// Ranges inside large-page blocks, with addresses 2 GB and more apart as a
// large-address-aware 32-bit process has them (the signed difference of
// such addresses wraps in 32 bits).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "platform/address_range.h"

namespace {

constexpr std::size_t MB = std::size_t{1} << 20;

struct RangeCase {
  std::uintptr_t start;
  std::size_t bytes;
  bool within;   // of the block at 0x10000000, 256 MB long
};

class RangeWithinTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeWithinTest, ComparesAddressesAsUnsigned) {
  const RangeCase c = GetParam();
  EXPECT_EQ(RangeWithin(c.start, c.bytes, 0x10000000u, 256 * MB), c.within) << std::hex << c.start;
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeWithinTest,
                         ::testing::Values(RangeCase{0x10000000u, 256 * MB, true},   // the whole block
                                           RangeCase{0x10100000u, MB, true},
                                           RangeCase{0x1FF00000u, MB, true},         // its last megabyte
                                           RangeCase{0x1FF00000u, MB + 1, false},    // one byte past it
                                           RangeCase{0x0FF00000u, 2 * MB, false},    // starts below it
                                           RangeCase{0x90000000u, 64 * MB, false},   // 2 GB above it
                                           RangeCase{0xC0000000u, MB, false},
                                           RangeCase{0xFFF00000u, MB, false}));

}  // namespace
