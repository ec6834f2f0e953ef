/* copy.c - show a file, or copy one, through the library's streams.
 *
 *   copy FILE           show FILE on standard output (text mode)
 *   copy FROM TO        copy in text mode: CR LF on disk is LF in between
 *   copy -b FROM TO     copy byte for byte (binary mode)
 *
 * FROM and TO may be "dd:" names: DD:SOURCE names the environment variable
 * "DD:SOURCE", whose value is the file name (optionally quoted) and options
 * such as blksize(8192).
 *
 * The data pass through a memory file ("type=memory" in the mode): it is
 * filled from FROM, rewound and written to TO.  A memory file lives in the
 * process's memory until it is removed or the program ends, and any later
 * fopen of its name finds it. */
#include <stdio.h>
#include <string.h>

static int fail(const char *what, const char *name) {
    fputs("copy: ", stderr);
    perror(what);
    if (name) {
        fputs("  (", stderr);
        fputs(name, stderr);
        fputs(")\n", stderr);
    }
    return 1;
}

/* Move everything from one stream to another; 0 when all of it arrived. */
static int pump(FILE *from, FILE *to) {
    char block[8192];
    size_t n;
    while ((n = fread(block, 1, sizeof block, from)) > 0)
        if (fwrite(block, 1, n, to) != n) return 1;
    return ferror(from) ? 1 : 0;
}

int main(int argc, char **argv) {
    int binary = argc > 1 && strcmp(argv[1], "-b") == 0;
    int first = binary ? 2 : 1;
    if (argc - first < 1 || argc - first > 2) {
        fputs("usage: copy [-b] FROM [TO]\n", stderr);
        return 2;
    }
    const char *from_name = argv[first];
    const char *to_name = argc - first == 2 ? argv[first + 1] : NULL;

    FILE *from = fopen(from_name, binary ? "rb" : "r");
    if (!from) return fail("cannot open", from_name);
    FILE *mem = fopen("copy buffer", binary ? "w+b, type=memory" : "w+, type=memory");
    if (!mem) return fail("no memory file", NULL);
    if (pump(from, mem)) return fail("reading failed", from_name);
    fclose(from);

    long size = ftell(mem);
    rewind(mem);
    FILE *to = to_name ? fopen(to_name, binary ? "wb" : "w") : stdout;
    if (!to) return fail("cannot create", to_name);
    if (pump(mem, to)) return fail("writing failed", to_name ? to_name : "standard output");
    fclose(mem);
    /* fclose reports a write that did not reach the file */
    if (to != stdout && fclose(to) != 0) return fail("closing failed", to_name);

    if (to_name) {
        char digits[24];
        int k = 0;
        do digits[k++] = (char)('0' + size % 10);
        while ((size /= 10) > 0);
        fputs("copied ", stderr);
        while (k > 0) fputc(digits[--k], stderr);
        fputs(binary ? " bytes\n" : " characters\n", stderr);
    }
    return 0;
}
