/* The C99 elementary functions over 10 M arguments each: sin, cos, exp,
 * log, sqrt and atan2 in [-100, 100] (log and sqrt over (0, 100], exp
 * over [-100, 100] too).  Arguments come from a fixed linear congruential
 * sequence; the functions are called through pointers so that the
 * compiler cannot fold or inline them. */
/* bench-cases: sin cos exp log sqrt atan2 */
#include <math.h>
#include <string.h>

#define COUNT 10000000
static volatile double checksum;

static double (*volatile unary[])(double) = {sin, cos, exp, log, sqrt};
static double (*volatile atan2_fn)(double, double) = atan2;

static unsigned int seed = 12345;
/* A value in [0, 1) from the sequence. */
static double next(void) {
    seed = seed * 1103515245u + 12345u;
    return (double)(seed >> 8) * (1.0 / 16777216.0);
}

int main(int argc, char **argv) {
    static const char *const names[] = {"sin", "cos", "exp", "log", "sqrt"};
    if (argc < 2) return 1;
    double sum = 0.0;
    if (strcmp(argv[1], "atan2") == 0) {
        for (long i = 0; i < COUNT; ++i) sum += atan2_fn(200.0 * next() - 100.0, 200.0 * next() - 100.0);
        checksum = sum;
        return 0;
    }
    for (int f = 0; f < 5; ++f) {
        if (strcmp(argv[1], names[f]) != 0) continue;
        double (*fn)(double) = unary[f];
        if (f >= 3) {
            for (long i = 0; i < COUNT; ++i) sum += fn(100.0 * next() + 1e-9);
        } else {
            for (long i = 0; i < COUNT; ++i) sum += fn(200.0 * next() - 100.0);
        }
        checksum = sum;
        return 0;
    }
    return 1;
}
