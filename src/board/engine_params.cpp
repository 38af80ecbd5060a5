/*
 * The one shared parameter set, value-initialized to all zeros.
 */
#include "board/engine_params.h"

EngineParameters engineParams{};
