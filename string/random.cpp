// Pseudo-random numbers: rand, srand.  One sequence per process, the
// linear congruential generator step ((x * 1103515245 + 12345) / 65536) mod
// 32768 that the library's temporary names use as well.  The seed is read
// and written without a lock, as ISO C allows: threads calling rand at the
// same time may see the same number, never a torn seed.
#include <stdlib.h>
#include <stdint.h>

namespace {
uint32_t g_seed = 1;
}

extern "C" {

/* rand */
int rand(void) {
    uint32_t x = __atomic_load_n(&g_seed, __ATOMIC_RELAXED) * 1103515245u + 12345u;
    __atomic_store_n(&g_seed, x, __ATOMIC_RELAXED);
    return int((x >> 16) & 0x7FFF);
}

/* srand */
void srand(unsigned int seed) { __atomic_store_n(&g_seed, seed, __ATOMIC_RELAXED); }

}  // extern "C"
