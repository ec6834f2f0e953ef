/* sprintf of 10,000,000 values: "%d", "%s", "%08x" of integers, and
 * "%.17g", "%g", "%.2f" of doubles of varied magnitude. */
/* bench-cases: int string hex g17 g fixed2 */
#include <stdio.h>
#include <string.h>

#define N 10000000
#define POOL 4096
static double doubles[POOL];
static const char *words[8] = {"alpha", "be", "gamma-delta", "", "epsilon", "z", "eta theta", "iota"};
static volatile unsigned long checksum;

static unsigned rng = 12345;
static unsigned next(void) {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
}

int main(int argc, char **argv) {
    if (argc < 2) return 1;
    const char *c = argv[1];
    for (int i = 0; i < POOL; ++i) {
        /* a random significand with a binary exponent from -40 to 40 */
        unsigned long long bits = ((unsigned long long)next() << 32 | next()) & 0x000FFFFFFFFFFFFFull;
        bits |= (unsigned long long)(1023 - 40 + next() % 81) << 52;
        if (next() & 1) bits |= 1ull << 63;
        memcpy(&doubles[i], &bits, 8);
    }
    static const char *names[6] = {"int", "string", "hex", "g17", "g", "fixed2"};
    int which = 0;
    while (which < 5 && strcmp(c, names[which])) ++which;
    char buf[64];
    unsigned long sum = 0;
    for (int i = 0; i < N; ++i) {
        int n;
        switch (which) {
        case 0: n = sprintf(buf, "%d", (int)next()); break;
        case 1: n = sprintf(buf, "%s", words[i & 7]); break;
        case 2: n = sprintf(buf, "%08x", next()); break;
        case 3: n = sprintf(buf, "%.17g", doubles[i & (POOL - 1)]); break;
        case 4: n = sprintf(buf, "%g", doubles[i & (POOL - 1)]); break;
        default: n = sprintf(buf, "%.2f", doubles[i & (POOL - 1)]); break;
        }
        sum += (unsigned long)n + (unsigned char)buf[n / 2];
    }
    checksum = sum;
    return 0;
}
