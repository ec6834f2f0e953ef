/* qsort of 100,000 records of 300 bytes by a 32-bit key. */
#include <stdlib.h>
#include <string.h>

#define N 100000
struct record {
    unsigned key;
    /* With the four-byte key this makes 300 bytes, without padding. */
    char payload[296];
};
static struct record records[N];
static volatile unsigned long checksum;

static int by_key(const void *a, const void *b) {
    unsigned x = ((const struct record *)a)->key, y = ((const struct record *)b)->key;
    /* The keys are unsigned, so a difference would wrap: 1 - 2 would come out as a huge positive
       number. */
    return (x > y) - (x < y);
}

int main(void) {
    unsigned rng = 7;
    unsigned long sum = 0;
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < N; ++i) {
            rng = rng * 1103515245u + 12345u;
            records[i].key = rng ^ (rng >> 13);
            /* Tags the record with the low byte of its starting index (300 gives 44), so the sum
               below also depends on payloads moving with their keys. */
            records[i].payload[0] = (char)i;
        }
        qsort(records, N, sizeof records[0], by_key);
        sum += records[N / 2].key + (unsigned char)records[7].payload[0];
    }
    checksum = sum;
    return 0;
}
