// The process's dealings with the system at start-up.
#pragma once

// Sets the process up to be a GUI's child: a GUI that closes its end of a
// pipe must not kill the engine (writes then fail quietly and the end of
// input ends it), and the system shows no dialog boxes of its own (a
// missing disk, a crash report) that nobody at a GUI would see.
void PrepareProcess();
