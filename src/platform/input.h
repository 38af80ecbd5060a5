// The one standard-input line reader, shared by the command loop and the
// search's polls. Hands out complete lines only (trailing CR stripped);
// lines up to at least 1 MiB are read whole, longer ones are dropped whole.
// End of input and read errors both count as the end of input. Only the
// command thread reads; the state is still guarded so that misuse is safe.
#pragma once
#include <cstddef>
#include <string>

// Lines longer than this (without the line end) are dropped whole.
constexpr std::size_t MAX_INPUT_LINE = 2u << 20;

// Blocks until a complete line is there; false at end of input or read error.
// A last line without a line end is handed out when the input ends.
bool ReadLine(std::string& line);
// Never blocks: true with a line when a complete one is buffered or readable.
// False when there is none yet or the input has ended (see InputEnded).
bool TryReadLine(std::string& line);
// Nonzero when ReadLine would not block: a complete line is buffered or
// readable, or the input has ended (ReadLine then returns false).
unsigned InputAvailable();
// True once the input has ended and no buffered line is left.
bool InputEnded();
// For tests: read from another descriptor than standard input; forgets all
// buffered input.
void SetInputDescriptor(int fd);
