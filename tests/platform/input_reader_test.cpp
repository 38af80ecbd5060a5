// The line reader against real pipes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/input.h"
#include "platform/platform_test_util.h"

namespace {

// Runs the line reader on a fresh pipe for each test: SetUp makes the pipe's read end the reader's
// input, and TearDown points the input back to descriptor 0 before closing both ends, so the
// reader is never left on a closed descriptor. Write loops because one pipe write may take only
// part of the text. CloseWriter sets fds[1] to -1, so a writer a test has already closed is not
// closed again. Tests that write more than the pipe holds do it from a thread while the reader
// drains the pipe.
class InputReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenPipe(fds));
    SetInputDescriptor(fds[0]);
  }
  void TearDown() override {
    SetInputDescriptor(0);
    CloseWriter();
    CloseDescriptor(fds[0]);
  }
  void Write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      long n = WriteDescriptor(fds[1], text.data() + done, text.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
  }
  void CloseWriter() {
    if (fds[1] >= 0) CloseDescriptor(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST_F(InputReader, SeesEveryLineOfOneWriteAndStripsCarriageReturn) {
  Write("go infinite\r\nstop\n\nisready\r\n");
  std::string line;
  ASSERT_TRUE(InputAvailable());
  ASSERT_TRUE(TryReadLine(line));
  EXPECT_EQ(line, "go infinite");
  ASSERT_TRUE(TryReadLine(line));
  EXPECT_EQ(line, "stop");
  // The two newlines after stop make an empty line, which is handed out as "" rather than skipped.
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(InputAvailable());
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "isready");
  EXPECT_FALSE(TryReadLine(line));
  EXPECT_EQ(InputAvailable(), 0u);
  EXPECT_FALSE(InputEnded());
}

TEST_F(InputReader, PartialLineIsNeverHandedOutWhileInputGoesOn) {
  std::string line = "unchanged";
  EXPECT_FALSE(TryReadLine(line));
  Write("sto");
  // Bytes without a line end count as nothing available.
  EXPECT_EQ(InputAvailable(), 0u);
  EXPECT_FALSE(TryReadLine(line));
  EXPECT_EQ(line, "unchanged");
  Write("p\nquit");
  ASSERT_TRUE(TryReadLine(line));
  EXPECT_EQ(line, "stop");
  EXPECT_FALSE(TryReadLine(line));
  // At the end of input the last line counts even without its line end.
  CloseWriter();
  ASSERT_TRUE(InputAvailable());
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "quit");
  EXPECT_TRUE(InputEnded());
  // After the end, InputAvailable stays nonzero so that polls notice the end, while reads return
  // false.
  EXPECT_TRUE(InputAvailable());
  EXPECT_FALSE(ReadLine(line));
  EXPECT_FALSE(TryReadLine(line));
}

TEST_F(InputReader, BlockingReadWaitsForTheLineEnd) {
  std::thread writer([this] {
    Write("posi");
    // The pause lets the reader see "posi" alone first, so ReadLine has to keep waiting for the
    // newline.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Write("tion startpos\n");
  });
  std::string line;
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "position startpos");
  writer.join();
}

TEST_F(InputReader, LongLinesWholeOverLongOnesDroppedWhole) {
  const std::string big(1u << 20, 'a');                    // 1 MiB: read whole
  // Both copies of this line are dropped, the one ended by \r\n as well, so the reads give first,
  // big and after, and then the end.
  const std::string huge(MAX_INPUT_LINE + 4096, 'b');      // dropped whole
  std::thread writer([&] {
    Write("first\n" + big + "\n" + huge + "\nafter\n" + huge + "\r\n");
    CloseWriter();
  });
  std::string line;
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, big);
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "after");
  EXPECT_FALSE(ReadLine(line));
  writer.join();
}

TEST_F(InputReader, OverLongLineWithoutEndIsDroppedAtEndOfInput) {
  std::thread writer([&] {
    Write(std::string(MAX_INPUT_LINE + 1, 'c'));
    CloseWriter();
  });
  std::string line;
  EXPECT_FALSE(ReadLine(line));
  writer.join();
}

TEST_F(InputReader, PollsNeverBlockWhileAnOverLongLineArrives) {
  // The pipe holds far less than the limit: the poll must come back with
  // nothing while the writer is still blocked on the rest.
  std::thread writer([&] { Write(std::string(MAX_INPUT_LINE * 2, 'd') + "\nstop\n"); });
  std::string line;
  while (!TryReadLine(line)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(line, "stop");
  writer.join();
}

TEST_F(InputReader, ReadErrorCountsAsEndOfInput) {
  // A duplicate that is closed at once gives a descriptor number known to be closed.
  int spare = DuplicateDescriptor(fds[0]);
  ASSERT_GE(spare, 0);
  CloseDescriptor(spare);
  SetInputDescriptor(spare);  // a closed descriptor
  std::string line;
  EXPECT_TRUE(InputAvailable());
  EXPECT_FALSE(ReadLine(line));
  // A negative descriptor also reads as the end.
  SetInputDescriptor(-1);
  EXPECT_FALSE(ReadLine(line));
}

}  // namespace
