#include "platform/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

CpuFeatures Detect() {
  CpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return features;
  const bool sse2 = d & (1u << 26);
  features.popcount = c & (1u << 23);
  features.carrylessMultiply = sse2 && (c & (1u << 1));
  // AVX-512 needs the system to save the wide registers at task switches
  // (XCR0: SSE, AVX, opmask and both halves of ZMM state).
  const bool osSavesState = c & (1u << 27);
  if (osSavesState && __get_cpuid_max(0, nullptr) >= 7) {
    unsigned xcr0 = 0, xcr0High = 0;
    asm volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    const bool wideState = (xcr0 & 0xE6u) == 0xE6u;
    __cpuid_count(7, 0, a, b, c, d);
    const bool avx512f = b & (1u << 16);
    const bool vpclmulqdq = c & (1u << 10);
    features.wideCarrylessMultiply = wideState && avx512f && vpclmulqdq && features.carrylessMultiply;
  }
#endif
  return features;
}

}  // namespace

const CpuFeatures& Cpu() {
  static const CpuFeatures features = Detect();
  return features;
}
