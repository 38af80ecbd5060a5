#include "board/position.h"

cPosition rootPosition;

cMove::~cMove() = default;
