/* strtod of 10,000,000 decimal strings: short ones like "3.25" and
 * 17-digit ones with an exponent. */
/* bench-cases: short digits17 */
#include <stdlib.h>
#include <string.h>

#define N 10000000
#define POOL 1024
static char text[POOL][40];
static volatile double checksum;

static unsigned rng = 99;
/* A xorshift step is reversible and maps only zero to zero, so the nonzero seed never gets stuck
   there. */
static unsigned next(void) {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
}

/* digits of v, at least width of them */
static char *put_number(char *p, unsigned long long v, int width) {
    /* An unsigned long long has at most 20 decimal digits, and the widths asked for below are at
       most 16, so tmp holds either. */
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v || n < width);
    while (n) *p++ = tmp[--n];
    return p;
}

int main(int argc, char **argv) {
    if (argc < 2) return 1;
    int longer = strcmp(argv[1], "digits17") == 0;
    for (int i = 0; i < POOL; ++i) {
        char *p = text[i];
        if (longer) {
            /* The remainder plus 10^16 lies between 10^16 and 10^17 - 1, so m has exactly 17
               digits and its first digit is not zero. */
            unsigned long long m = ((unsigned long long)next() << 32 | next()) % 90000000000000000ull + 10000000000000000ull;
            *p++ = (char)('0' + (int)(m / 10000000000000000ull));
            *p++ = '.';
            /* Width 16 keeps zeros after the point: m = 10000000000000042 gives
               "1.0000000000000042". */
            p = put_number(p, m % 10000000000000000ull, 16);
            *p++ = 'e';
            /* Exponents run from -300 to 299, which stays inside the range of normal doubles. */
            int e = (int)(next() % 600) - 300;
            if (e < 0) {
                *p++ = '-';
                e = -e;
            }
            p = put_number(p, (unsigned)e, 1);
        } else {
            p = put_number(p, next() % 1000, 1);
            *p++ = '.';
            /* Two digits at least, so 3 and 5 give "3.05". */
            p = put_number(p, next() % 100, 2);
        }
        *p = 0;
    }
    double sum = 0;
    for (int i = 0; i < N; ++i) sum += strtod(text[i & (POOL - 1)], 0);
    checksum = sum;
    return 0;
}
