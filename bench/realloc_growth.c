/* realloc_growth: buffers that grow by realloc while data is appended to
 * them, then are freed and started again.
 *   append: each append of 1 to 128 bytes reallocates to the exact length
 *           (a string builder without spare capacity);
 *   double: the capacity doubles whenever it is exhausted (a vector). */
/* bench-cases: append double */
#include <stdlib.h>
#include <string.h>

#define BUFFERS 32

static unsigned state = 88172645u;

static unsigned next_random(void) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

static volatile unsigned checksum;

struct buffer {
    unsigned char *data;
    unsigned length, capacity, limit;
};

static int append(struct buffer *b, unsigned n, int doubling) {
    unsigned need = b->length + n;
    if (need > b->capacity) {
        unsigned cap = doubling ? (b->capacity ? b->capacity * 2 : 16) : need;
        while (cap < need) cap *= 2;
        unsigned char *p = realloc(b->data, cap);
        if (!p) return 0;
        b->data = p;
        b->capacity = cap;
    }
    memset(b->data + b->length, (int)(need & 0xFF), n);
    b->length = need;
    return 1;
}

int main(int argc, char **argv) {
    int doubling = argc > 1 && strcmp(argv[1], "double") == 0;
    unsigned rounds = doubling ? 9000000u : 1500000u;
    struct buffer buf[BUFFERS];
    unsigned sum = 0;
    memset(buf, 0, sizeof buf);
    for (unsigned r = 0; r < rounds; ++r) {
        struct buffer *b = &buf[next_random() % BUFFERS];
        if (!b->limit) b->limit = 256 + next_random() % 16384;
        if (!append(b, 1 + next_random() % 128, doubling)) return 1;
        if (b->length >= b->limit) {
            sum += b->data[0] + b->data[b->length - 1] + b->length;
            free(b->data);
            memset(b, 0, sizeof *b);
        }
    }
    for (unsigned i = 0; i < BUFFERS; ++i) free(buf[i].data);
    checksum = sum;
    return 0;
}
