#include "tablebases/nalimov.h"

cNalimov::cNalimov() = default;
cNalimov::~cNalimov() = default;
i32 cNalimov::SetPathAndCache(const char*, u32) { return maxMen = 0; }
bool cNalimov::Probe(const cPosition&, i32&, int) { return false; }
