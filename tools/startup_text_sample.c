/* What every program runs, in three steps for tools/startup_text.py: no
 * argument returns at once (start-up and exit only); "heap" makes the
 * malloc, free, calloc and realloc round trips of a busy program; "print"
 * writes a formatted line to each standard stream. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int heap(void) {
    void *live[512] = {0};
    unsigned r = 1;
    for (unsigned i = 0; i < 200000; ++i) {
        unsigned k = i % 512;
        free(live[k]);
        r = r * 1664525u + 1013904223u;
        live[k] = malloc(16 + (r >> 8) % 4000);
        if (!live[k]) return 1;
    }
    for (unsigned k = 0; k < 512; ++k) free(live[k]);
    char *p = calloc(10, 10);
    p = realloc(p, 5000);
    free(p);
    return 0;
}

static int print(void) {
    char text[64];
    printf("hello, %s %d\n", "world", 42);
    snprintf(text, sizeof text, "%5.2f", 3.25);
    puts(text);
    fputs(strcat(text, "\n"), stderr);
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 2) return 0;
    if (strcmp(argv[1], "heap") == 0) return heap();
    if (strcmp(argv[1], "print") == 0) return print();
    return 2;
}
