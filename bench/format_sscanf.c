/* sscanf "%d %lf %s" of 1,000,000 lines. */
#include <stdio.h>
#include <string.h>

#define N 1000000
#define POOL 1024
static char lines[POOL][48];
static volatile double checksum;

/* Digits come out lowest first, so they are collected in tmp and copied back in reverse. With v =
   42 and width = 4, tmp holds "2400" and the output is "0042". No terminator is written; the
   caller continues at the returned end. */
static char *put_number(char *p, unsigned v, int width) {
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v || n < width);
    while (n) *p++ = tmp[--n];
    return p;
}

int main(void) {
    static const char *words[4] = {"red", "green", "blue", "ultraviolet"};
    unsigned rng = 3;
    for (int i = 0; i < POOL; ++i) {
        rng = rng * 1103515245u + 12345u;
        char *p = lines[i];
        p = put_number(p, rng % 100000, 1);
        *p++ = ' ';
        p = put_number(p, rng % 1000, 1);
        *p++ = '.';
        /* Width 4 keeps the leading zeros of the fraction: 7 becomes ".0007", not ".7". */
        p = put_number(p, (rng >> 10) % 10000, 4);
        *p++ = ' ';
        strcpy(p, words[rng >> 30]);
    }
    double sum = 0;
    for (int i = 0; i < N; ++i) {
        int a;
        double b;
        char w[16];
        /* The limit of 15 characters leaves room in w for the terminator. */
        if (sscanf(lines[i & (POOL - 1)], "%d %lf %15s", &a, &b, w) == 3) sum += a + b + w[0];
    }
    checksum = sum;
    return 0;
}
