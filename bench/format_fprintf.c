/* fprintf of 10,000,000 lines with a mixed format to a fully buffered
 * stream on the null device. */
#include <stdio.h>

#define N 10000000
static volatile unsigned long checksum;

int main(void) {
    FILE *f = fopen("/dev/null", "wb");
    if (!f) return 1;
    setvbuf(f, NULL, _IOFBF, 65536);
    static const char *names[4] = {"north", "east", "south", "west"};
    unsigned rng = 7, sum = 0;
    for (int i = 0; i < N; ++i) {
        rng = rng * 1103515245u + 12345u;
        int n = fprintf(f, "%6d %-5s %08x %.3f\n", i, names[rng >> 30], rng, (double)(rng >> 8) / 1024.0);
        sum += (unsigned)n;
    }
    fclose(f);
    checksum = sum;
    return 0;
}
