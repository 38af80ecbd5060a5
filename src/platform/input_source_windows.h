// What only the Windows side of standard input (input_source.h) offers.
#pragma once

// For tests: whether a pipe that cannot be peeked may get a reader thread.
// Without one it is read as when the thread could not be started.
void AllowInputReaderThread(bool allowed);
