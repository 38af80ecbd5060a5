// Engine start-up and shutdown.
#pragma once

void InitEngine();
[[noreturn]] void QuitEngine();
