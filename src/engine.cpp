#include "engine.h"

#include <cstdlib>

// Neutral until the front end lands.
void InitEngine() {}
void QuitEngine() { std::exit(0); }
