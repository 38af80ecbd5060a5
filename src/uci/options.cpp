#include "uci/options.h"

cOptions::cOptions() = default;
cOptions::~cOptions() = default;
void cOptions::ApplyOptions(Colour) {}
