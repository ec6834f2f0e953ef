/* strtol and atoi of 10,000,000 decimal numbers of 1 to 10 digits. */
/* bench-cases: strtol atoi */
#include <stdlib.h>
#include <string.h>

#define N 10000000
#define POOL 1024
static char text[POOL][16];
static volatile long checksum;

int main(int argc, char **argv) {
    if (argc < 2) return 1;
    int use_atoi = strcmp(argv[1], "atoi") == 0;
    unsigned rng = 5;
    for (int i = 0; i < POOL; ++i) {
        rng = rng * 1103515245u + 12345u;
        /* Staying below 2,000,000,000 keeps every value within int, as atoi needs. */
        unsigned v = rng % 2000000000u;
        /* The top four bits of rng choose how many digits are cut: 6 means three divisions,
           turning 1234567890 into 1234567, while 9 or more leaves v whole. */
        for (unsigned k = rng >> 28; k < 9; ++k) v /= 10;
        char tmp[12], *p = text[i];
        int n = 0;
        if (rng & 1) *p++ = '-';
        /* The test comes last so that a zero still yields one digit. */
        do {
            tmp[n++] = (char)('0' + v % 10);
            v /= 10;
        } while (v);
        while (n) *p++ = tmp[--n];
        *p = 0;
    }
    long sum = 0;
    for (int i = 0; i < N; ++i) {
        const char *s = text[i & (POOL - 1)];
        sum += use_atoi ? atoi(s) : strtol(s, 0, 10);
    }
    checksum = sum;
    return 0;
}
