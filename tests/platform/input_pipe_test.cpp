// Standard input through a pipe, as a GUI feeds it: polls that never wait,
// lines already read counted as input, and the end of input.
#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/platform_test_util.h"

namespace {

TEST(InputPipe, PollsSeeBufferedLinesAndTheEnd) {
  int fds[2];
  ASSERT_TRUE(OpenPipe(fds));
  SetInputDescriptor(fds[0]);
  std::string line = "unchanged";
  EXPECT_EQ(InputAvailable(), 0u);
  EXPECT_FALSE(TryReadLine(line));
  EXPECT_EQ(line, "unchanged");

  const std::string both = "stop\r\ngo\n";
  ASSERT_EQ(WriteDescriptor(fds[1], both.data(), both.size()), static_cast<long>(both.size()));
  EXPECT_NE(InputAvailable(), 0u);
  ASSERT_TRUE(TryReadLine(line));
  EXPECT_EQ(line, "stop");
  // The pipe is empty now, but "go" came with the same read.
  EXPECT_NE(InputAvailable(), 0u);
  ASSERT_TRUE(TryReadLine(line));
  EXPECT_EQ(line, "go");
  EXPECT_EQ(InputAvailable(), 0u);
  EXPECT_FALSE(TryReadLine(line));

  CloseDescriptor(fds[1]);
  EXPECT_NE(InputAvailable(), 0u);
  EXPECT_FALSE(ReadLine(line));
  EXPECT_TRUE(InputEnded());
  SetInputDescriptor(0);
  CloseDescriptor(fds[0]);
}

}  // namespace
