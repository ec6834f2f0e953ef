/* The C99 functions beyond the library's own interface that every program
 * leans on: snprintf "%d %s %.6f" 10 M times, rand 100 M calls, strtoll of
 * 10 M numbers. */
/* bench-cases: snprintf rand strtoll */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static volatile long long checksum;

int main(int argc, char **argv)
{
    if (argc < 2) return 1;
    if (strcmp(argv[1], "snprintf") == 0) {
        char buf[64];
        long long sum = 0;
        for (int i = 0; i < 10000000; ++i) sum += snprintf(buf, sizeof buf, "%d %s %.6f", i, "item", i * 0.25);
        checksum = sum;
    } else if (strcmp(argv[1], "rand") == 0) {
        long long sum = 0;
        srand(7);
        for (int i = 0; i < 100000000; ++i) sum += rand();
        checksum = sum;
    } else {
        static char text[1024][24];
        for (int i = 0; i < 1024; ++i)
            snprintf(text[i], sizeof text[i], "%s%lld", i % 3 ? "" : "-", (long long)i * 9000000001LL + 17);
        long long sum = 0;
        for (int i = 0; i < 10000000; ++i) sum += strtoll(text[i & 1023], NULL, 10);
        checksum = sum;
    }
    return 0;
}
