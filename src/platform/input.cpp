#include "platform/input.h"

#include <mutex>

#include "platform/input_source.h"

namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;
// A poll reads at most this many chunks, so a flood of bytes without a line
// end cannot hold up the search.
constexpr int MAX_CHUNKS_PER_POLL = 64;

std::mutex inputMutex;
std::string buffer;          // bytes read but not handed out, from `start` on
std::size_t start = 0;
std::size_t scanned = 0;     // bytes after `start` known to hold no line end
bool ended = false;          // read returned 0 or failed
bool discarding = false;     // inside an over-long line: drop up to its end

void Compact() {
  if (start == buffer.size()) {
    buffer.clear();
    start = 0;
  } else if (start >= READ_CHUNK && start * 2 >= buffer.size()) {
    buffer.erase(0, start);
    start = 0;
  }
}

void HandOut(std::string& line, std::size_t length) {
  line.assign(buffer, start, length);
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// A complete line from the buffer, if there is one. Over-long lines are
// dropped here, also while they are still arriving, so the buffer stays
// bounded.
bool TakeBufferedLine(std::string& line) {
  for (;;) {
    std::size_t end = buffer.find('\n', start + scanned);
    if (end == std::string::npos) {
      scanned = buffer.size() - start;
      if (discarding || scanned > MAX_INPUT_LINE) {
        discarding = true;
        buffer.clear();
        start = scanned = 0;
      }
      return false;
    }
    std::size_t length = end - start;
    bool drop = discarding || length > MAX_INPUT_LINE;
    if (!drop) HandOut(line, length);
    discarding = false;
    start = end + 1;
    scanned = 0;
    Compact();
    if (!drop) return true;
  }
}

// At the end of input a last line without a line end still counts.
bool TakeLastLine(std::string& line) {
  std::size_t length = buffer.size() - start;
  bool have = !discarding && length > 0;
  if (have) HandOut(line, length);
  buffer.clear();
  start = scanned = 0;
  discarding = false;
  return have;
}

// One read of up to READ_CHUNK bytes onto the buffer. Without wait, returns
// NO_DATA at once when a read would block.
InputRead ReadChunk(bool wait) {
  static char chunk[READ_CHUNK];
  std::size_t got = 0;
  InputRead result = ReadInputBytes(chunk, READ_CHUNK, got, wait);
  buffer.append(chunk, got);
  return result;
}

// Reads what can be had without blocking until a line is complete.
// True when a line was taken; `ended` tells whether the input is over.
bool TryTakeLine(std::string& line) {
  if (TakeBufferedLine(line)) return true;
  if (ended) return false;
  for (int chunk = 0; chunk < MAX_CHUNKS_PER_POLL; ++chunk) {
    InputRead result = ReadChunk(false);
    if (result == InputRead::NO_DATA) return false;
    if (result == InputRead::END) {
      ended = true;
      return TakeLastLine(line);
    }
    if (TakeBufferedLine(line)) return true;
  }
  return false;
}

// Lines handed back by InputAvailable's look-ahead wait here for ReadLine.
std::string pendingLine;
bool havePending = false;

}  // namespace

bool ReadLine(std::string& line) {
  std::lock_guard<std::mutex> lock(inputMutex);
  if (havePending) {
    line.swap(pendingLine);
    havePending = false;
    return true;
  }
  if (TakeBufferedLine(line)) return true;
  while (!ended) {
    if (ReadChunk(true) == InputRead::END) {
      ended = true;
      return TakeLastLine(line);
    }
    if (TakeBufferedLine(line)) return true;
  }
  return false;
}

bool TryReadLine(std::string& line) {
  std::lock_guard<std::mutex> lock(inputMutex);
  if (havePending) {
    line.swap(pendingLine);
    havePending = false;
    return true;
  }
  return TryTakeLine(line);
}

unsigned InputAvailable() {
  std::lock_guard<std::mutex> lock(inputMutex);
  if (!havePending) havePending = TryTakeLine(pendingLine);
  return (havePending || ended) ? 1u : 0u;
}

bool InputEnded() {
  std::lock_guard<std::mutex> lock(inputMutex);
  return ended && !havePending && buffer.size() == start;
}

void SetInputDescriptor(int fd) {
  std::lock_guard<std::mutex> lock(inputMutex);
  UseInputDescriptor(fd);
  buffer.clear();
  start = scanned = 0;
  ended = false;
  discarding = false;
  pendingLine.clear();
  havePending = false;
}
