// Reading standard input while a search runs: only "stop", "ponderhit",
// "quit" and "isready" act; every other line is dropped.
#pragma once
#include <string>

#include "board/types.h"
#include "search/search_globals.h"

// Reads one waiting line, if any, without blocking.
void PollInput();
// What a line read during a search does.
void HandleSearchLine(const std::string& line);
// Blocks on input, handling each line, until the search may end: until
// "stop" or "quit" for "go infinite", until "ponderhit" too while pondering.
void WaitForSearchEnd();
// Blocks for one line at the end of a pondering search's last iteration:
// answers "isready" and waits on; "quit" (or the end of input) stops and quits.
void WaitForPonderLine();
// Command-thread nodes between polls: the poll interval shared out over the
// searching threads, so that polls follow the nodes of all of them.
// Read at every node of the command thread: inline.
inline i32 PollStride() { return searchProgress.pollStride; }
void SetPollStride(i32 stride);
