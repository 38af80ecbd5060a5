// Draws by the 50-move rule, insufficient material and repetition.
#pragma once
#include "board/position.h"

bool IsDraw(const cPosition& position);
