#include "platform/output_sink.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/windows_api.h"

namespace {

// Gives up when the reader has gone: nothing sensible to do with the bytes.
void WriteAll(HANDLE out, const char* bytes, std::size_t length) {
  while (length > 0) {
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(length, DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(out, bytes, ask, &written, nullptr) || written == 0) return;
    bytes += written;
    length -= written;
  }
}

}  // namespace

// Line ends as Windows console programs write them in text mode, CR LF,
// still in one write for a line. Straight to the handle, past the C
// runtime; the handle is asked for at every write, so a redirection of
// standard output is followed.
void WriteOutputBytes(const char* bytes, std::size_t length) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  const std::size_t lineEnds = static_cast<std::size_t>(std::count(bytes, bytes + length, '\n'));
  const std::size_t total = length + lineEnds;
  char small[4096];
  std::unique_ptr<char[]> large;
  char* text = small;
  if (total > sizeof small) {
    large.reset(new (std::nothrow) char[total]);
    text = large.get();
  }
  if (!text) {
    // No room to turn the text around: each line on its own, then its end.
    for (std::size_t start = 0; start < length;) {
      const char* end = std::find(bytes + start, bytes + length, '\n');
      WriteAll(out, bytes + start, static_cast<std::size_t>(end - (bytes + start)));
      if (end == bytes + length) break;
      WriteAll(out, "\r\n", 2);
      start = static_cast<std::size_t>(end - bytes) + 1;
    }
    return;
  }
  char* next = text;
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] == '\n') *next++ = '\r';
    *next++ = bytes[i];
  }
  WriteAll(out, text, total);
}
