/* fputs then fgets of 1 M lines of 40 bytes, binary and text. */
/* bench-cases: binary text */
#include <stdio.h>
#include <string.h>

/* Writes the lines through one stream, rewinds and reads them back; exit code 3 means the number
   of lines differs. */
#define LINES (1024 * 1024)

static volatile unsigned long checksum;

int main(int argc, char **argv) {
    int text = argc > 1 && strcmp(argv[1], "text") == 0;
    FILE *f = fopen("/tmp/zep_bench_lines.tmp", text ? "w+" : "w+b");
    if (!f) return 1;
    char line[48];
    memset(line, 'x', 39);
    /* 39 characters and the line feed make 40; with the terminator that fits in 48, so each fgets
       takes a whole line. */
    line[39] = '\n';
    line[40] = 0;
    for (long i = 0; i < LINES; ++i) {
        line[0] = (char)('a' + i % 26);
        if (fputs(line, f) == EOF) return 2;
    }
    rewind(f);
    unsigned long sum = 0;
    long n = 0;
    while (fgets(line, sizeof line, f)) {
        sum += (unsigned char)line[0] + strlen(line);
        ++n;
    }
    checksum = sum;
    fclose(f);
    return n == LINES ? 0 : 3;
}
