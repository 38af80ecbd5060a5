// Engine start-up and shutdown.
#pragma once

// Builds every table and thread, declares the options and applies the
// configuration file. Called once, before the command loop.
void InitEngine();
// The orderly way out: closes the book, stops the workers, frees the tables
// and exits with status 0.
[[noreturn]] void QuitEngine();
// Prints "*** message" and ends the process at once with status 1, without
// running destructors under threads that may still be working.
[[noreturn]] void FatalError(const char* message);
