/* fwrite then fread of 64 MiB in 64 KiB blocks: binary, text (translation
 * included; glibc's run is binary), and a memory file (mode keyword
 * "type=memory"; glibc ignores the keyword and uses the disk file). */
/* bench-cases: binary text memory */
#include <stdio.h>
#include <string.h>

#define BLOCK (64 * 1024)
#define TOTAL (64 * 1024 * 1024)

static char block[BLOCK];
static volatile unsigned long checksum;

int main(int argc, char **argv) {
    const char *mode = "w+b";
    if (argc > 1 && strcmp(argv[1], "text") == 0) mode = "w+";
    if (argc > 1 && strcmp(argv[1], "memory") == 0) mode = "w+b, type=memory";
    for (int i = 0; i < BLOCK; ++i) block[i] = (char)(i % 64 == 63 ? '\n' : 'a' + i % 26);
    FILE *f = fopen("/tmp/zep_bench_blocks.tmp", mode);
    if (!f) return 1;
    for (long done = 0; done < TOTAL; done += BLOCK)
        if (fwrite(block, 1, BLOCK, f) != BLOCK) return 2;
    rewind(f);
    unsigned long sum = 0;
    size_t n;
    while ((n = fread(block, 1, BLOCK, f)) > 0) sum += (unsigned char)block[n - 1] + n;
    checksum = sum;
    if (sum != (unsigned long)(TOTAL / BLOCK) * (BLOCK + '\n')) return 3;
    fclose(f);
    return 0;
}
