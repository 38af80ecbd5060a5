/*
 * Reads standard input while a search runs. The command thread polls without blocking between
 * nodes, or blocks when a search must wait for "stop", "ponderhit" or a pondering line. Every line
 * goes through HandleSearchLine, which only changes the shared search state or quit flag. The end
 * of input acts as "quit".
 */
#include "search/poll.h"

#include <strings.h>

#include "platform/input.h"
#include "platform/output.h"
#include "search/search_globals.h"
#include "search/time_manager.h"

namespace {

// The test is a case-insensitive prefix match, so any line that starts with the word matches, such
// as "STOP now".
bool Begins(const std::string& line, const char* word, std::size_t length) {
  return line.size() >= length && strncasecmp(line.c_str(), word, length) == 0;
}

void RequestQuit() {
  currentSearchState = SEARCH_STOP;
  searchProgress.quitRequested = true;
}

// The next line, blocking; the end of input reads as "quit".
std::string NextLine() {
  std::string line;
  if (!ReadLine(line)) line = "quit";
  return line;
}

}  // namespace

void SetPollStride(i32 stride) { searchProgress.pollStride = stride < 1 ? 1 : stride; }

void HandleSearchLine(const std::string& line) {
  if (Begins(line, "quit", 4)) {
    RequestQuit();
  } else if (Begins(line, "stop", 4)) {
    currentSearchState = SEARCH_STOP;
  } else if (Begins(line, "ponderhit", 9)) {
    OnPonderHit();
  } else if (Begins(line, "isready", 7)) {
    Print("readyok\n");   // GUIs wait for it; the search goes on
  }
}

void PollInput() {
  if (!InputAvailable()) return;
  std::string line;
  if (!TryReadLine(line)) {
    if (InputEnded()) RequestQuit();
    return;
  }
  HandleSearchLine(line);
}

void WaitForSearchEnd() {
  for (;;) {
    SearchState state = currentSearchState.load();
    if (state == SEARCH_STOP) return;
    // A timed search that is not pondering may end without further input, so it returns at once.
    if (!searchLimits.infiniteRequested && state != SEARCH_PONDERING) return;
    HandleSearchLine(NextLine());
  }
}

void WaitForPonderLine() {
  for (;;) {
    std::string line = NextLine();
    if (Begins(line, "isready", 7)) {
      Print("readyok\n");
      continue;
    }
    if (Begins(line, "quit", 4)) RequestQuit();
    // Any other line, "stop" and "ponderhit" included, ends the wait without acting.
    return;
  }
}
