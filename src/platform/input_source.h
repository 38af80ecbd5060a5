// The system side of standard input, under the line reader of input.h:
// raw bytes, and whether a read would wait for them.
#pragma once
#include <cstddef>

enum class InputRead { DATA, NO_DATA, END };

// Reads up to capacity bytes into buffer (got: how many). Without wait it
// returns NO_DATA at once when the read could block; with wait it blocks
// until bytes come or the input ends. Read errors count as the end, bar
// those of a console that is still there (a later read may work).
InputRead ReadInputBytes(char* buffer, std::size_t capacity, std::size_t& got, bool wait);

// Reads from the C runtime's descriptor fd from now on (tests; 0 is
// standard input). What the system was told about the old one is forgotten.
void UseInputDescriptor(int fd);
