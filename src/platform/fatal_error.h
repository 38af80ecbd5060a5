// The one way out on an error the engine cannot go on from.
#pragma once

// Prints "*** " and the printf-style message as one line and ends the
// process at once with status 1, without running destructors under threads
// that may still be working.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
