// Prefaulting leaves memory as it was, whatever the range.
#include <gtest/gtest.h>

#include <vector>

#include "platform/prefault.h"

namespace {

// Fills five pages plus 77 bytes with a pattern and prefaults every listed start and length that
// fits, including zero lengths and starts inside pages. It then prefaults a null pointer and
// checks that no byte changed.
TEST(Prefault, KeepsContentsOverAnyRange) {
  std::vector<unsigned char> memory(5 * 4096 + 77);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<unsigned char>(i * 7 + 3);
  const std::vector<unsigned char> before = memory;
  for (std::size_t start : {0u, 1u, 4095u, 4096u, 5000u})
    for (std::size_t length : {0u, 1u, 4096u, 8191u, 3u * 4096u + 5u})
      if (start + length <= memory.size()) PrefaultForWriting(memory.data() + start, length);
  PrefaultForWriting(nullptr, 4096);
  EXPECT_EQ(memory, before);
}

}  // namespace
