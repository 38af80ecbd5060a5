// The one standard-input line reader, shared by the command loop and the
// search's polls. Hands out complete lines only (trailing CR stripped);
// lines up to at least 1 MiB are read whole, longer ones are dropped whole.
#pragma once
#include <string>

// Blocks until a complete line is there; false at end of input or read error.
bool ReadLine(std::string& line);
// Never blocks: true with a line when a complete one is buffered or readable.
bool TryReadLine(std::string& line);
// Nonzero when a complete line can be had without blocking (or input ended).
unsigned InputAvailable();
// For tests: read from another descriptor than standard input.
void SetInputDescriptor(int fd);
