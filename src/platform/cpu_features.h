// Processor features chosen at run time: the engine is built for the
// plainest processor of its architecture and takes faster instructions where
// the machine has them.
#pragma once

struct CpuFeatures {
  bool popcount = false;               // POPCNT
  bool carrylessMultiply = false;      // PCLMULQDQ
  bool wideCarrylessMultiply = false;  // AVX-512F with VPCLMULQDQ, enabled by the system
};

// Read once, at the first call; the same answer afterwards from any thread.
const CpuFeatures& Cpu();
