/* malloc_mixed: a sliding window of live blocks of mixed sizes (16 to 4096
 * bytes): each step frees the oldest block and allocates a new one, writing
 * its first and last bytes.  Sizes come from a fixed linear congruential
 * generator, so every run does the same work. */
#include <stdlib.h>
#include <string.h>

#define WINDOW 2048
#define STEPS 12000000u

static unsigned state = 2463534242u;

static unsigned next_random(void) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

static volatile unsigned checksum;

int main(void) {
    static unsigned char *window[WINDOW];
    static unsigned sizes[WINDOW];
    unsigned sum = 0;
    for (unsigned step = 0; step < STEPS; ++step) {
        unsigned slot = step % WINDOW;
        if (window[slot]) {
            sum += window[slot][0] + window[slot][sizes[slot] - 1];
            free(window[slot]);
        }
        unsigned r = next_random();
        /* mostly small blocks, some up to 4096 bytes */
        unsigned size = (r & 3) ? 16 + (r >> 4) % 241 : 16 + (r >> 4) % 4081;
        unsigned char *p = malloc(size);
        if (!p) return 1;
        p[0] = (unsigned char)step;
        p[size - 1] = (unsigned char)(step >> 8);
        window[slot] = p;
        sizes[slot] = size;
    }
    for (unsigned i = 0; i < WINDOW; ++i) free(window[i]);
    checksum = sum;
    return 0;
}
