// The processor feature word behind the choice of string-function variants.
#include "string/cpu_features.h"

namespace zs {
namespace {

struct CpuidRegs {
    uint32_t a, b, c, d;
};

CpuidRegs cpuid(uint32_t leaf, uint32_t sub) {
    CpuidRegs r;
    __asm__ volatile("cpuid" : "=a"(r.a), "=b"(r.b), "=c"(r.c), "=d"(r.d) : "a"(leaf), "c"(sub));
    return r;
}

// ymm state enabled by the operating system (XCR0 bits 1 and 2).
bool os_saves_ymm() {
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6) == 6;
}

uint32_t detect() {
    uint32_t max_leaf = cpuid(0, 0).a;
    if (max_leaf < 1) return 0;
    CpuidRegs l1 = cpuid(1, 0);
    uint32_t f = 0;
    if (l1.d & (1u << 26)) f |= kCpuSse2;
    bool avx = (l1.c & (1u << 27)) && (l1.c & (1u << 28)) && os_saves_ymm();
    if (max_leaf >= 7) {
        CpuidRegs l7 = cpuid(7, 0);
        bool bmi = (l7.b & (1u << 3)) && (l7.b & (1u << 8));
        if (avx && bmi && (l7.b & (1u << 5))) f |= kCpuAvx2;
        if (l7.b & (1u << 9)) f |= kCpuErms;
    }
    return f;
}

uint32_t g_features;   // bit 31: detected
constexpr uint32_t kDetected = 1u << 31;

}  // namespace

uint32_t cpu_features() {
    if (!(g_features & kDetected)) g_features = detect() | kDetected;
    return g_features & ~kDetected;
}

}  // namespace zs
