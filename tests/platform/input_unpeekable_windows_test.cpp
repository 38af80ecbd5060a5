// Standard input that PeekNamedPipe cannot look into (Wine's Unix pipes; the
// NUL device here): a reader thread takes the reads, and where there is
// none, a failed peek counts as input waiting, so that polls during a search
// still see the end of input (and stop and quit).
#ifdef _WIN32
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/input.h"
#include "platform/input_source_windows.h"

namespace {

class InputUnpeekable : public ::testing::Test {
 protected:
  void TearDown() override {
    SetInputDescriptor(0);
    AllowInputReaderThread(true);
  }
};

TEST_F(InputUnpeekable, PollsSeeTheEndOfTheNulDevice) {
  struct Case {
    const char* name;
    bool thread;
  };
  for (const Case& c : {Case{"reader thread", true}, Case{"no reader thread", false}}) {
    SCOPED_TRACE(c.name);
    AllowInputReaderThread(c.thread);
    const int fd = ::_open("NUL", _O_RDONLY | _O_BINARY);
    ASSERT_GE(fd, 0);
    SetInputDescriptor(fd);
    // The thread hands the end over a little later; polls never wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!InputAvailable() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(InputEnded());
    std::string line;
    EXPECT_FALSE(TryReadLine(line));
    SetInputDescriptor(0);
    ::_close(fd);
  }
}

}  // namespace
#endif
