// cpu_features.h - the processor features that choose among the variants
// of the hot string and memory functions.
#pragma once
#include <stdint.h>

namespace zs {

enum : uint32_t {
    kCpuSse2 = 1u << 0,
    kCpuAvx2 = 1u << 1,   // with BMI1 and BMI2, and the ymm state saved by the system
    kCpuErms = 1u << 2,   // fast "rep movsb" / "rep stosb"
};

// Reads cpuid once; makes no calls and needs no relocations, so that the
// symbol resolvers can use it while the loader is still relocating us.
__attribute__((visibility("hidden"))) uint32_t cpu_features();

// The variant for the best instruction set the processor has.
template <class F>
inline F choose(F i686, F sse2, F avx2) {
    uint32_t f = cpu_features();
    if (f & kCpuAvx2) return avx2;
    if (f & kCpuSse2) return sse2;
    return i686;
}

}  // namespace zs
