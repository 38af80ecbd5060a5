/*
 * Defines the global engine parameter set, value-initialised until options fill it.
 */
#include "uci/engine_params.h"

EngineParameters engineParams{};
