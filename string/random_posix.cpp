// The POSIX generators: random and srandom (31-bit results from one
// process-wide state, stepped atomically so threads never share a value),
// rand_r (the caller's own state, results 0 to RAND_MAX).
#include <stdint.h>
#include <stdlib.h>

namespace {
uint64_t g_state = 0x2545F4914F6CDD1Dull;  // as if srandom(1)

constexpr uint64_t kMul = 6364136223846793005ull;
constexpr uint64_t kAdd = 1442695040888963407ull;

uint64_t seed_state(unsigned seed) { return (uint64_t(seed) ^ 0x2545F4914F6CDD1Cull) * kMul + kAdd; }

// The 31 high-quality bits of a state.
long output(uint64_t s) {
    uint32_t x = uint32_t(s >> 32) ^ uint32_t(s >> 13);
    return long(x >> 1);
}
}  // namespace

extern "C" {

/* srandom */
void srandom(unsigned seed) { __atomic_store_n(&g_state, seed_state(seed), __ATOMIC_RELAXED); }

/* random */
long random(void) {
    uint64_t old = __atomic_load_n(&g_state, __ATOMIC_RELAXED), next;
    do next = old * kMul + kAdd;
    while (!__atomic_compare_exchange_n(&g_state, &old, next, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED));
    return output(next);
}

/* rand_r */
int rand_r(unsigned *seed) {
    unsigned s = *seed * 1103515245u + 12345u;
    *seed = s;
    return int((s >> 16) & RAND_MAX);
}

}  // extern "C"
