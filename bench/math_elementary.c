/* pow, fmod, ceil and frexp over 10 M arguments each.  Arguments come from
 * a fixed linear congruential sequence, spread over several binades; the
 * functions are called through pointers so that the compiler cannot fold
 * or inline them. */
/* bench-cases: pow fmod ceil frexp */
#include <math.h>
#include <string.h>

#define COUNT 10000000
static volatile double checksum;

static double (*volatile pow_fn)(double, double) = pow;
static double (*volatile fmod_fn)(double, double) = fmod;
static double (*volatile ceil_fn)(double) = ceil;
static double (*volatile frexp_fn)(double, int *) = frexp;

static unsigned int seed = 12345;
/* A value in [0, 1) from the sequence. */
static double next(void) {
    seed = seed * 1103515245u + 12345u;
    return (double)(seed >> 8) * (1.0 / 16777216.0);
}

int main(int argc, char **argv) {
    if (argc < 2) return 1;
    double sum = 0.0;
    int e, esum = 0;
    if (strcmp(argv[1], "pow") == 0) {
        for (long i = 0; i < COUNT; ++i) sum += pow_fn(0.5 + 4.0 * next(), 40.0 * next() - 20.0);
    } else if (strcmp(argv[1], "fmod") == 0) {
        for (long i = 0; i < COUNT; ++i) sum += fmod_fn(1000.0 * next(), 0.5 + 7.0 * next());
    } else if (strcmp(argv[1], "ceil") == 0) {
        for (long i = 0; i < COUNT; ++i) sum += ceil_fn(2000.0 * next() - 1000.0);
    } else if (strcmp(argv[1], "frexp") == 0) {
        for (long i = 0; i < COUNT; ++i) sum += frexp_fn(1e6 * next() + 1e-3, &e), esum += e;
    } else {
        return 1;
    }
    checksum = sum + esum;
    return 0;
}
