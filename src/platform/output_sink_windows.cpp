#include "platform/output_sink.h"

#include "platform/windows_api.h"

// Straight to the handle, past the C runtime's text mode: the bytes go out
// exactly as on every other system, LF line ends included. The handle is
// asked for at every write, so a redirection of standard output is followed.
void WriteOutputBytes(const char* bytes, std::size_t length) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (length > 0) {
    const DWORD ask = static_cast<DWORD>(length < (DWORD{1} << 30) ? length : (DWORD{1} << 30));
    DWORD written = 0;
    // Failure or no progress: the GUI has gone; nothing sensible to do.
    if (!::WriteFile(out, bytes, ask, &written, nullptr) || written == 0) return;
    bytes += written;
    length -= written;
  }
}
