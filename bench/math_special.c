/* The special functions over 10 M arguments each: erf, erfc, ln gamma
 * (the library's _gamma against lgamma), the Bessel functions of order 0
 * and 1, and of orders 5 and 50.  The library's own names are used where
 * the program is built against it; glibc has the same functions under
 * their C99/POSIX names.  Arguments come from a fixed sequence. */
/* bench-cases: erf erfc gamma j0 j1 y0 y1 jn5 jn50 yn5 yn50 */
#include <math.h>
#include <string.h>

#ifdef __ZEPCRT_BENCH__
#define ERF _erf
#define ERFC _erfc
#define LGAMMA _gamma
#define J0 _j0
#define J1 _j1
#define Y0 _y0
#define Y1 _y1
#define JN _jn
#define YN _yn
#else
double j0(double), j1(double), y0(double), y1(double), jn(int, double), yn(int, double);
#define ERF erf
#define ERFC erfc
#define LGAMMA lgamma
#define J0 j0
#define J1 j1
#define Y0 y0
#define Y1 y1
#define JN jn
#define YN yn
#endif

#define COUNT 10000000
static volatile double checksum;
static double (*volatile unary[])(double) = {ERF, ERFC, LGAMMA, J0, J1, Y0, Y1};
static double (*volatile order_fn[])(int, double) = {JN, YN};

static unsigned int seed = 12345;
static double next(void) {
    seed = seed * 1103515245u + 12345u;
    return (double)(seed >> 8) * (1.0 / 16777216.0);
}

int main(int argc, char **argv) {
    static const struct { const char *name; int fn, order; double lo, span; } cases[] = {
        {"erf", 0, 0, -5.0, 10.0}, {"erfc", 1, 0, -2.0, 12.0}, {"gamma", 2, 0, 0.01, 60.0},
        {"j0", 3, 0, 0.0, 40.0},   {"j1", 4, 0, 0.0, 40.0},    {"y0", 5, 0, 0.01, 40.0},
        {"y1", 6, 0, 0.01, 40.0},  {"jn5", 7, 5, 0.1, 40.0},   {"jn50", 7, 50, 0.1, 100.0},
        {"yn5", 8, 5, 0.1, 40.0},  {"yn50", 8, 50, 0.1, 100.0},
    };
    if (argc < 2) return 1;
    for (unsigned c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        if (strcmp(argv[1], cases[c].name) != 0) continue;
        double sum = 0.0;
        long count = cases[c].order == 50 ? COUNT / 10 : COUNT;
        for (long i = 0; i < count; ++i) {
            double x = cases[c].lo + cases[c].span * next();
            sum += cases[c].fn < 7 ? unary[cases[c].fn](x) : order_fn[cases[c].fn - 7](cases[c].order, x);
        }
        checksum = sum;
        return 0;
    }
    return 1;
}
