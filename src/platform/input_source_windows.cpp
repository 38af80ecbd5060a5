#include "platform/input_source.h"

#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "platform/input_source_windows.h"
#include "platform/windows_api.h"

namespace {

// What the handle is decides how to tell whether a read would wait.
enum class Kind {
  NONE,      // no usable handle: the input has ended
  CONSOLE,   // a console in line mode
  PIPE,      // a pipe or device: PeekNamedPipe tells what is waiting
  DISK,      // a file: reads never wait
  THREADED,  // a pipe that cannot be peeked: a reader thread waits for it
};

constexpr DWORD MAX_READ = DWORD{1} << 30;
// Consoles before Windows 8 pass reads through a 64 KB heap and fail large
// ones (ERROR_NOT_ENOUGH_MEMORY); this much every console serves. A longer
// line comes in several reads.
constexpr DWORD CONSOLE_READ = 4096;
// Pause before a failed console read is tried again.
constexpr DWORD CONSOLE_RETRY_MS = 10;

// Background reads for a pipe that PeekNamedPipe cannot look into: Wine
// refuses it for the Unix pipe that a Linux GUI gives as standard input,
// and a plain read there would hold up the search until the GUI writes.
// The thread reads with its own duplicate of the handle, so that the
// descriptor being closed or reused cannot reach it. Both sides own the
// record; the last one out deletes it.
class Reader {
 public:
  static Reader* Start(HANDLE source) {
    HANDLE process = ::GetCurrentProcess();
    HANDLE own;
    if (!::DuplicateHandle(process, source, process, &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) return nullptr;
    Reader* reader = new (std::nothrow) Reader(own);
    if (!reader) {
      ::CloseHandle(own);
      return nullptr;
    }
    // Its buffer is in the record: a small stack does.
    reader->thread_ = ::CreateThread(nullptr, 64 * 1024, Run, reader, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!reader->thread_) {
      ::CloseHandle(own);
      delete reader;
      return nullptr;
    }
    return reader;
  }

  InputRead Take(char* buffer, std::size_t capacity, std::size_t& got, bool wait) {
    ::AcquireSRWLockExclusive(&lock_);
    while (wait && chunks_.empty() && !ended_) ::SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    InputRead result = ended_ ? InputRead::END : InputRead::NO_DATA;
    while (got < capacity && !chunks_.empty()) {
      const std::string& front = chunks_.front();
      const std::size_t part = std::min(capacity - got, front.size() - frontTaken_);
      std::memcpy(buffer + got, front.data() + frontTaken_, part);
      got += part;
      frontTaken_ += part;
      queued_ -= part;
      if (frontTaken_ == front.size()) {
        chunks_.pop_front();
        frontTaken_ = 0;
      }
      result = InputRead::DATA;
    }
    ::ReleaseSRWLockExclusive(&lock_);
    if (result == InputRead::DATA) ::WakeAllConditionVariable(&changed_);
    return result;
  }

  // The thread is told to stop and its waiting read cancelled; a read the
  // system cannot cancel ends when its pipe does.
  void Abandon() {
    ::AcquireSRWLockExclusive(&lock_);
    abandoned_ = true;
    ::ReleaseSRWLockExclusive(&lock_);
    ::WakeAllConditionVariable(&changed_);
    for (int attempt = 0; attempt < 20 && ::WaitForSingleObject(thread_, 5) == WAIT_TIMEOUT; ++attempt)
      ::CancelSynchronousIo(thread_);
    ::CloseHandle(thread_);
    Release();
  }

 private:
  explicit Reader(HANDLE handle) : handle_(handle) {}

  // Bytes read ahead of the engine; past this the thread waits.
  static constexpr std::size_t QUEUE_LIMIT = std::size_t{1} << 20;
  static constexpr DWORD CHUNK = 64 * 1024;

  static DWORD WINAPI Run(void* argument) {
    static_cast<Reader*>(argument)->ReadUntilEnd();
    return 0;
  }

  void ReadUntilEnd() {
    for (;;) {
      ::AcquireSRWLockExclusive(&lock_);
      while (queued_ >= QUEUE_LIMIT && !abandoned_) ::SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
      const bool stop = abandoned_;
      ::ReleaseSRWLockExclusive(&lock_);
      if (stop) break;

      DWORD got = 0;
      bool more = ::ReadFile(handle_, readBuffer_, CHUNK, &got, nullptr) && got > 0;
      ::AcquireSRWLockExclusive(&lock_);
      if (more) {
        try {
          chunks_.emplace_back(readBuffer_, got);
          queued_ += got;
        } catch (const std::bad_alloc&) {
          more = false;
        }
      }
      if (!more) ended_ = true;
      more = more && !abandoned_;
      ::ReleaseSRWLockExclusive(&lock_);
      ::WakeAllConditionVariable(&changed_);
      if (!more) break;
    }
    ::CloseHandle(handle_);
    Release();
  }

  void Release() {
    ::AcquireSRWLockExclusive(&lock_);
    const bool last = --owners_ == 0;
    ::ReleaseSRWLockExclusive(&lock_);
    if (last) delete this;
  }

  HANDLE handle_;
  HANDLE thread_ = nullptr;
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  std::deque<std::string> chunks_;
  std::size_t frontTaken_ = 0;   // bytes of the front chunk already handed out
  std::size_t queued_ = 0;
  bool ended_ = false;
  bool abandoned_ = false;
  int owners_ = 2;
  char readBuffer_[CHUNK];   // the thread's alone
};

// The line reader above calls in one thread at a time, so no lock here.
int descriptor = 0;
bool prepared = false;
Kind kind = Kind::NONE;
HANDLE input = nullptr;
// Never destroyed with the statics: its thread may still be in a read at exit.
Reader* reader = nullptr;
bool readerAllowed = true;      // tests may forbid the thread
bool readerFailed = false;      // no thread for this pipe: failed peeks read
bool consoleLineGoesOn = false; // the last console read stopped inside a line
std::vector<INPUT_RECORD> consoleEvents;  // peek buffer; grows, never shrinks

void Prepare() {
  prepared = true;
  kind = Kind::NONE;
  readerFailed = false;
  consoleLineGoesOn = false;
  if (descriptor < 0) return;
  input = descriptor == 0 ? ::GetStdHandle(STD_INPUT_HANDLE)
                          : reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  // -1 is also _get_osfhandle's "no such descriptor", -2 "no handle behind it".
  if (input == nullptr || input == INVALID_HANDLE_VALUE || reinterpret_cast<std::intptr_t>(input) == -2) return;
  DWORD mode;
  if (::GetConsoleMode(input, &mode)) {
    // Only key events: window and mouse events would count as pending input.
    ::SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
    ::FlushConsoleInputBuffer(input);
    kind = Kind::CONSOLE;
  } else {
    kind = ::GetFileType(input) == FILE_TYPE_DISK ? Kind::DISK : Kind::PIPE;
  }
}

InputRead ReadNow(char* buffer, DWORD ask, std::size_t& got) {
  DWORD read = 0;
  if (!::ReadFile(input, buffer, ask, &read, nullptr) || read == 0) return InputRead::END;
  got = read;
  return InputRead::DATA;
}

// A failed peek that still leaves the pipe to be read: at its end the read
// finds the end at once.
bool PipeIsClosing(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_NO_DATA;
}

// A console that is gone, or a handle that can never be read. Other
// failures (a console short of memory, a read cancelled) may pass.
bool ConsoleIsClosed(DWORD error) {
  if (error == ERROR_INVALID_HANDLE || error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION ||
      error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
    return true;
  DWORD mode;
  return !::GetConsoleMode(input, &mode);
}

InputRead ReadConsoleChunk(char* buffer, DWORD ask, std::size_t& got, bool wait) {
  ask = std::min(ask, CONSOLE_READ);
  // Tried again without end: the console is still there (the user can type
  // or close it), and a pause between tries costs nothing.
  for (;;) {
    DWORD read = 0;
    if (::ReadFile(input, buffer, ask, &read, nullptr)) {
      if (read == 0) return InputRead::END;  // Ctrl+Z
      got = read;
      // The console holds the rest of a line it could not hand out whole;
      // the next read returns it without waiting.
      consoleLineGoesOn = read == ask && buffer[read - 1] != '\n';
      return InputRead::DATA;
    }
    if (ConsoleIsClosed(::GetLastError())) return InputRead::END;
    if (!wait) return InputRead::NO_DATA;
    ::Sleep(CONSOLE_RETRY_MS);
  }
}

// Nothing a line-mode read needs: events other than keys, and key-ups
// (bar the Alt key-up that ends an Alt+numpad code with its character).
bool IsIdleEvent(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT) return true;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  return !key.bKeyDown && !(key.wVirtualKeyCode == VK_MENU && key.uChar.UnicodeChar != 0);
}

// Enter as a keyboard gives it. Consoles differ on a carriage return
// without the Enter key (Ctrl+M) and the Enter key without one; counting
// neither, a poll never starts a read that could wait.
bool EndsLine(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  return key.bKeyDown && key.wVirtualKeyCode == VK_RETURN && key.uChar.UnicodeChar == L'\r';
}

// Whether a line-mode read would return at once: a whole line is typed, or
// the rest of one is held. Any other event (a key-up, a modifier, a click
// into the window) would make the read wait for Enter. Idle events at the
// front are taken out on the way, so they do not pile up during a search;
// the keys typed stay for the console's line editing.
InputRead PollConsole() {
  if (consoleLineGoesOn) return InputRead::DATA;
  DWORD pending = 0;
  if (!::GetNumberOfConsoleInputEvents(input, &pending))
    return ConsoleIsClosed(::GetLastError()) ? InputRead::END : InputRead::NO_DATA;
  if (pending == 0) return InputRead::NO_DATA;
  if (consoleEvents.size() < pending) {
    try {
      consoleEvents.resize(pending);
    } catch (const std::bad_alloc&) {
      // Peek what fits: an Enter further down waits for the blocking read.
    }
  }
  const DWORD room = static_cast<DWORD>(std::min<std::size_t>(consoleEvents.size(), pending));
  DWORD seen = 0;
  if (room == 0 || !::PeekConsoleInputW(input, consoleEvents.data(), room, &seen)) return InputRead::NO_DATA;
  const auto first = consoleEvents.begin();
  const auto idleEnd = std::find_if_not(first, first + seen, IsIdleEvent);
  const bool line = std::any_of(idleEnd, first + seen, EndsLine);
  const DWORD idle = static_cast<DWORD>(idleEnd - first);
  DWORD taken = 0;
  if (idle > 0) ::ReadConsoleInputW(input, consoleEvents.data(), idle, &taken);
  return line ? InputRead::DATA : InputRead::NO_DATA;
}

}  // namespace

InputRead ReadInputBytes(char* buffer, std::size_t capacity, std::size_t& got, bool wait) {
  got = 0;
  if (!prepared) Prepare();
  if (capacity == 0) return InputRead::NO_DATA;
  DWORD ask = capacity < MAX_READ ? static_cast<DWORD>(capacity) : MAX_READ;
  switch (kind) {
    case Kind::NONE:
      return InputRead::END;
    case Kind::THREADED:
      return reader->Take(buffer, capacity, got, wait);
    case Kind::DISK:
      return ReadNow(buffer, ask, got);
    case Kind::CONSOLE:
      if (!wait) {
        const InputRead ready = PollConsole();
        if (ready != InputRead::DATA) return ready;
      }
      return ReadConsoleChunk(buffer, ask, got, wait);
    case Kind::PIPE:
      if (!wait) {
        DWORD available = 0;
        if (::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
          if (available == 0) return InputRead::NO_DATA;
          if (available < ask) ask = available;
        } else if (!PipeIsClosing(::GetLastError()) && !readerFailed) {
          reader = readerAllowed ? Reader::Start(input) : nullptr;
          if (reader) {
            kind = Kind::THREADED;
            return reader->Take(buffer, capacity, got, wait);
          }
          // Without the thread a failed peek counts as input waiting: the
          // read may hold up the search, but stop, quit and the end of
          // input are seen.
          readerFailed = true;
        }
      }
      return ReadNow(buffer, ask, got);
  }
  return InputRead::END;
}

void AllowInputReaderThread(bool allowed) { readerAllowed = allowed; }

void UseInputDescriptor(int fd) {
  if (reader) reader->Abandon();
  reader = nullptr;
  descriptor = fd;
  prepared = false;
}
