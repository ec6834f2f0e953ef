/* fputc then fgetc of 16 M characters, binary and text. */
/* bench-cases: binary text */
#include <stdio.h>
#include <string.h>

/* Writes 16 Mi characters singly, in lines of 80 with the line feed, then reads them back; exit
   code 3 means the count differs. */
#define COUNT (16 * 1024 * 1024)

static volatile unsigned long checksum;

int main(int argc, char **argv) {
    int text = argc > 1 && strcmp(argv[1], "text") == 0;
    FILE *f = fopen("/tmp/zep_bench_chars.tmp", text ? "w+" : "w+b");
    if (!f) return 1;
    for (long i = 0; i < COUNT; ++i)
        if (fputc(i % 80 == 79 ? '\n' : 'a' + (int)(i % 26), f) == EOF) return 2;
    /* An update stream needs repositioning between writing and reading. */
    rewind(f);
    unsigned long sum = 0;
    long n = 0;
    int c;
    while ((c = fgetc(f)) != EOF) {
        sum += (unsigned)c;
        ++n;
    }
    checksum = sum;
    fclose(f);
    return n == COUNT ? 0 : 3;
}
