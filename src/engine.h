// Engine start-up and shutdown.
#pragma once

// Builds every table and thread, declares the options and applies the
// configuration file. Called once, before the command loop.
void InitEngine();
// The orderly way out, after "quit": closes the book, stops the workers,
// frees the tables and exits with status 0.
[[noreturn]] void QuitEngine();
