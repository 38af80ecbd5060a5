// Standard input from a Windows console, as a user typing into the engine's
// window gives it: each test runs in a child with a console of its own
// (console_child.h) and types into it by writing input events. Polls never
// wait: they read only when Enter has ended a line; long lines come in
// reads every console serves; a failed read is the end only when the
// console is gone.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/console_child.h"
#include "platform/input.h"
#include "platform/input_source.h"

namespace {

using consolechild::InOwnConsole;
using Events = std::vector<INPUT_RECORD>;

// A call that has not returned by then waits for input that is not coming.
constexpr DWORD RETURN_MS = 20000;

INPUT_RECORD Key(bool down, WORD virtualKey, wchar_t character) {
  INPUT_RECORD event{};
  event.EventType = KEY_EVENT;
  event.Event.KeyEvent.bKeyDown = down;
  event.Event.KeyEvent.wRepeatCount = 1;
  event.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  event.Event.KeyEvent.uChar.UnicodeChar = character;
  return event;
}

INPUT_RECORD Other(WORD type) {
  INPUT_RECORD event{};
  event.EventType = type;
  if (type == FOCUS_EVENT) event.Event.FocusEvent.bSetFocus = TRUE;
  return event;
}

const INPUT_RECORD FOCUS = Other(FOCUS_EVENT);
const INPUT_RECORD MENU = Other(MENU_EVENT);
const INPUT_RECORD MOUSE = Other(MOUSE_EVENT);

Events Typed(const std::string& text) {
  Events events;
  for (char c : text) {
    const WORD key = static_cast<WORD>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    events.push_back(Key(true, key, static_cast<wchar_t>(c)));
    events.push_back(Key(false, key, static_cast<wchar_t>(c)));
  }
  return events;
}

const Events ENTER = {Key(true, VK_RETURN, L'\r'), Key(false, VK_RETURN, L'\r')};

Events Join(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A call on a thread of its own, so that one that waits for input fails
// the test instead of hanging it.
class Worker {
 public:
  explicit Worker(std::function<void()> call) : call_(std::move(call)) {
    thread_ = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~Worker() {
    Finish();
    ::CloseHandle(thread_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  HANDLE Thread() const { return thread_; }
  bool Running() const { return ::WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT; }
  // A call still waiting ends the child: it cannot be taken back.
  void Finish() {
    if (::WaitForSingleObject(thread_, RETURN_MS) == WAIT_OBJECT_0) return;
    ADD_FAILURE() << "the call waits for input instead of returning";
    std::fflush(stdout);
    ::ExitProcess(3);
  }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<Worker*>(self)->call_();
    return 0;
  }
  std::function<void()> call_;
  HANDLE thread_;
};

void ReturnsSoon(std::function<void()> call) { Worker(std::move(call)).Finish(); }

HANDLE OpenConsoleInput() {
  return ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// The console's input as the engine's standard input, and a handle of the
// test's own to type into it and count what waits there.
class ConsoleInput : public ::testing::Test {
 protected:
  void TearDown() override {
    SetInputDescriptor(0);
    if (fd_ >= 0) ::_close(fd_);
    if (keys_ != INVALID_HANDLE_VALUE) ::CloseHandle(keys_);
  }
  void Open() {
    keys_ = OpenConsoleInput();
    ASSERT_NE(keys_, INVALID_HANDLE_VALUE);
    HANDLE reading = OpenConsoleInput();
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    fd_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(reading), _O_RDONLY);
    ASSERT_GE(fd_, 0);
    Restart();
  }
  // Reads the console afresh; the first poll empties its input buffer.
  void Restart() {
    SetInputDescriptor(fd_);
    std::string line;
    ReturnsSoon([&] { EXPECT_FALSE(TryReadLine(line)); });
  }
  void Type(const Events& events) {
    DWORD written = 0;
    ASSERT_TRUE(::WriteConsoleInputW(keys_, events.data(), static_cast<DWORD>(events.size()), &written));
    ASSERT_EQ(written, events.size());
  }
  DWORD Waiting() const {
    DWORD events = 0;
    EXPECT_TRUE(::GetNumberOfConsoleInputEvents(keys_, &events));
    return events;
  }
  // Every line the polls hand out now.
  std::vector<std::string> PolledLines() {
    std::vector<std::string> lines;
    ReturnsSoon([&] {
      std::string line;
      while (TryReadLine(line)) lines.push_back(line);
    });
    return lines;
  }

  HANDLE keys_ = INVALID_HANDLE_VALUE;
  int fd_ = -1;
};

struct PollCase {
  const char* name;
  Events events;
  std::vector<std::string> lines;  // what the polls hand out
  DWORD left;                      // events still waiting, when no line came
};

TEST_F(ConsoleInput, PollsReadOnlyWhenEnterEndsALine) {
  if (!InOwnConsole()) return;
  Open();
  const std::string farDown(600, 'x');
  const std::vector<PollCase> cases = {
      {"events no read needs", {FOCUS, MENU, MOUSE, Key(false, VK_SHIFT, 0), Key(false, VK_RETURN, L'\r')}, {}, 0},
      {"typing without Enter",
       {FOCUS, Key(false, VK_CONTROL, 0), Key(true, 'S', L's'), Key(false, 'S', L's'), MOUSE, Key(true, 'T', L't')},
       {},
       4},
      {"Alt+numpad character", {FOCUS, Key(false, VK_MENU, L'e')}, {}, 1},
      {"carriage return without the Enter key", Join({Typed("x"), {Key(true, 'M', L'\r')}}), {}, 3},
      {"Enter key without a carriage return", Join({Typed("x"), {Key(true, VK_RETURN, 0)}}), {}, 3},
      {"line among other events",
       Join({{FOCUS, Key(true, 'G', L'g'), MOUSE, Key(false, 'G', L'g')}, Typed("o"), ENTER}),
       {"go"},
       0},
      {"Enter far down", Join({Typed(farDown), ENTER}), {farDown}, 0},
      {"two lines", Join({Typed("stop"), ENTER, {FOCUS}, Typed("quit"), ENTER}), {"stop", "quit"}, 0},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Type(c.events);
    EXPECT_EQ(PolledLines(), c.lines);
    if (c.lines.empty()) {
      EXPECT_EQ(Waiting(), c.left);
    }
  }
}

TEST_F(ConsoleInput, LongLineComesInReadsOfAFewKilobytes) {
  if (!InOwnConsole()) return;
  Open();
  const std::string longLine(10000, 'a');
  Type(Join({Typed(longLine), ENTER}));
  // The line is in the console's hands after the first read: the polls that
  // follow read on without an Enter among the events.
  std::string bytes;
  std::size_t largest = 0;
  ReturnsSoon([&] {
    std::vector<char> chunk(64 * 1024);
    std::size_t got = 0;
    while (bytes.find('\n') == std::string::npos &&
           ReadInputBytes(chunk.data(), chunk.size(), got, false) == InputRead::DATA) {
      bytes.append(chunk.data(), got);
      largest = std::max(largest, got);
    }
  });
  EXPECT_EQ(bytes, longLine + "\r\n");
  EXPECT_LE(largest, 8192u);

  Restart();
  Type(Join({Typed(longLine), ENTER}));
  EXPECT_EQ(PolledLines(), std::vector<std::string>{longLine});
}

TEST_F(ConsoleInput, FailedReadKeepsWaiting) {
  if (!InOwnConsole()) return;
  Open();
  std::string line;
  bool read = false;
  Worker reader([&] { read = ReadLine(line); });
  // Cancelling makes the waiting read fail, as a console short of memory
  // does; there is nothing to cancel until the read has begun.
  bool cancelled = false;
  for (int tries = 0; tries < 10000 && !cancelled; ++tries) {
    cancelled = ::CancelSynchronousIo(reader.Thread());
    if (!cancelled) ::Sleep(1);
  }
  ASSERT_TRUE(cancelled);
  ::Sleep(200);
  EXPECT_TRUE(reader.Running()) << "a failed read was taken for the end of input";
  // Twice: Wine's console gives the first line after a cancel to the
  // cancelled read.
  Type(Join({Typed("go"), ENTER, Typed("go"), ENTER}));
  reader.Finish();
  EXPECT_TRUE(read);
  EXPECT_EQ(line, "go");
}

TEST_F(ConsoleInput, HandleThatCannotBeReadEndsTheInput) {
  if (!InOwnConsole()) return;
  Open();
  struct Case {
    const char* name;
    const wchar_t* device;
    bool closed;  // closed under the reader after the first poll
  };
  for (const Case& c : {Case{"input closed", L"CONIN$", true}, Case{"screen as input", L"CONOUT$", false}}) {
    SCOPED_TRACE(c.name);
    HANDLE handle = ::CreateFileW(c.device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY);
    ASSERT_GE(fd, 0);
    SetInputDescriptor(fd);
    std::string line;
    ReturnsSoon([&] { TryReadLine(line); });
    bool read = true;
    // Closed on the reading thread: no new handle can take the number first.
    ReturnsSoon([&] {
      if (c.closed) ::_close(fd);
      read = ReadLine(line);
    });
    if (c.closed) fd = -1;
    EXPECT_FALSE(read);
    EXPECT_TRUE(InputEnded());
    SetInputDescriptor(0);
    if (fd >= 0) ::_close(fd);
  }
}

}  // namespace
#endif
