/* qsort of 1,000,000 32-bit integers: random, and already sorted. */
/* bench-cases: random sorted */
#include <stdlib.h>
#include <string.h>

#define N 1000000
static int values[N];
static volatile unsigned long checksum;

static int by_value(const void *a, const void *b) {
    int x = *(const int *)a, y = *(const int *)b;
    /* Yields 1, 0 or -1. A subtraction could overflow for operands of opposite sign and give the
       wrong order. */
    return (x > y) - (x < y);
}

int main(int argc, char **argv) {
    if (argc < 2) return 1;
    int sorted = strcmp(argv[1], "sorted") == 0;
    unsigned rng = 2024;
    unsigned long sum = 0;
    int rounds = sorted ? 12 : 4;
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < N; ++i) {
            rng = rng * 1103515245u + 12345u;
            /* Refilled every round, because qsort leaves the array sorted. Since rng runs on
               across rounds, each random round gets different data. */
            values[i] = sorted ? i : (int)(rng ^ (rng >> 15));
        }
        qsort(values, N, sizeof values[0], by_value);
        sum += (unsigned long)values[N / 2];
    }
    checksum = sum;
    return 0;
}
