// The system side of standard output.
#pragma once
#include <cstddef>

// Writes all the bytes to standard output, in as few system writes as the
// system allows (one for a line). Gives up silently when the reader is gone.
void WriteOutputBytes(const char* bytes, std::size_t length);
