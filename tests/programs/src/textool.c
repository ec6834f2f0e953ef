/* textool.c - wc, sort, uniq and a word-frequency count over a text file
 * that the program writes itself (text mode), read back with fgets in a
 * small buffer, getc/ungetc, fscanf and strtok; sorting with qsort over
 * strcmp and strcoll in the C locale; output files under each setvbuf mode. */
#include <ctype.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Writes a text file from a fixed pseudo-random sequence and runs several small text tools over
   it, each printing a summary. main sets the locale and the stdout buffer first, then writes the
   corpus, because the counting, line-reading and number passes open that file by name. The line
   reader returns a heap-owned array, which the sorting and word-count passes only read and main
   frees at the end. Two further steps stand apart from the corpus: one writes its own scratch file
   under three buffering modes, the other parses records from standard input. */
static unsigned long seed = 2024;
/* Returns a value from 0 to n - 1, so n must not be 0. The low eight bits are dropped because in a
   generator with a power-of-two modulus they repeat after short cycles. */
static unsigned rnd(unsigned n) { seed = seed * 69069ul + 1ul; return (unsigned)((seed >> 8) % n); }

static const char *vocab[] = {
    "alpha", "beta", "gamma", "delta", "Epsilon", "zeta", "eta", "theta", "iota", "kappa",
    "lambda", "mu", "nu", "xi", "omicron", "pi", "rho", "sigma", "tau", "upsilon", "42", "7",
    "3.5", "-12", "x-ray", "a", "Z", "zz", "Alpha", "BETA",
};
#define NV (sizeof vocab / sizeof vocab[0])

static void write_corpus(const char *name)
{
    FILE *f = fopen(name, "w");
    if (!f) { perror(name); exit(1); }
    for (int line = 0; line < 400; line++) {
        int words = (int)rnd(12);
        if (line % 37 == 5) words = 60;                 /* a few long lines */
        for (int w = 0; w < words; w++)
            fprintf(f, "%s%s", w ? (rnd(5) ? " " : "\t ") : "", vocab[rnd(NV)]);
        if (line % 50 == 49) fputs("  ", f);            /* trailing blanks */
        fputc('\n', f);
        if (line % 97 == 3) fputc('\n', f);             /* empty lines */
    }
    /* Without a final newline, read_lines has to store this line after its loop: it returns 406
       lines, while wc counts newlines and reports 405. */
    fputs("last line without newline", f);
    fclose(f);
}

static void wc(const char *name)
{
    FILE *f = fopen(name, "r");
    long chars = 0, words = 0, lines = 0;
    int c, in_word = 0;
    while ((c = getc(f)) != EOF) {
        chars++;
        if (c == '\n') lines++;
        if (isspace(c)) in_word = 0;
        else if (!in_word) { in_word = 1; words++; }
    }
    printf("wc: %ld lines, %ld words, %ld chars, eof %d error %d\n", lines, words, chars, feof(f) != 0, ferror(f) != 0);
    fclose(f);
}

struct lines { char **v; size_t n, cap; };

static void add_line(struct lines *l, const char *s)
{
    /* The first call finds n and cap both 0, and realloc on a null pointer allocates 64 slots. The
       406 corpus lines then take the array through 128 and 256 to 512. */
    if (l->n == l->cap) { l->cap = l->cap ? 2 * l->cap : 64; l->v = realloc(l->v, l->cap * sizeof *l->v); }
    l->v[l->n] = malloc(strlen(s) + 1);
    strcpy(l->v[l->n++], s);
}

/* Lines of any length through a 16-byte fgets buffer. */
static struct lines read_lines(const char *name, long *pieces)
{
    struct lines l = { 0, 0, 0 };
    FILE *f = fopen(name, "r");
    char buf[16], *line = NULL;
    size_t len = 0;
    *pieces = 0;
    /* A call delivers at most 15 characters and the terminator. A line of 20 characters plus its
       newline arrives as pieces of 15 and 6, and only the second one completes the line. */
    while (fgets(buf, sizeof buf, f)) {
        size_t n = strlen(buf);
        (*pieces)++;
        line = realloc(line, len + n + 1);
        memcpy(line + len, buf, n + 1);
        len += n;
        /* Resetting len reuses the same block for the next line, which works because add_line has
           stored its own copy. */
        if (len && line[len - 1] == '\n') { line[len - 1] = 0; add_line(&l, line); len = 0; }
    }
    if (len) add_line(&l, line);
    free(line);
    fclose(f);
    return l;
}

static int cmp_str(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }
static int cmp_coll(const void *a, const void *b) { return strcoll(*(char *const *)a, *(char *const *)b); }

struct wcount { char word[32]; int n; };
static int cmp_count(const void *a, const void *b)
{
    const struct wcount *x = a, *y = b;
    if (x->n != y->n) return y->n - x->n;
    /* Breaking ties by word leaves no two entries equal, so the printed order does not depend on
       how qsort places equal elements. */
    return strcmp(x->word, y->word);
}

static void sort_uniq(struct lines *l)
{
    /* Only the pointers are copied: sorting leaves the caller's order alone, and the strings must
       not be freed here. At least one line is required, because the summary reads copy[0] and
       copy[l->n - 1]. */
    char **copy = malloc(l->n * sizeof *copy);
    memcpy(copy, l->v, l->n * sizeof *copy);
    qsort(copy, l->n, sizeof *copy, cmp_str);
    int same_coll = 1;
    char **copy2 = malloc(l->n * sizeof *copy2);
    memcpy(copy2, l->v, l->n * sizeof *copy2);
    qsort(copy2, l->n, sizeof *copy2, cmp_coll);
    for (size_t i = 0; i < l->n; i++) if (strcmp(copy[i], copy2[i]) != 0) same_coll = 0;
    printf("sort: %lu lines, first \"%.20s\", last \"%.20s\", strcoll order %s\n", (unsigned long)l->n,
           copy[0], copy[l->n - 1], same_coll ? "same" : "different");
    size_t runs = 0, maxrun = 0;
    /* copy[i] equals itself, so j ends at least one past i and the loop advances. Sorted lines "",
       "", "a" give runs of 2 and 1: one uniq line is printed, runs is 2 and maxrun is 2. */
    for (size_t i = 0; i < l->n;) {
        size_t j = i;
        while (j < l->n && strcmp(copy[i], copy[j]) == 0) j++;
        if (j - i > 1) printf("uniq: %4lu x \"%s\"\n", (unsigned long)(j - i), copy[i]);
        if (j - i > maxrun) maxrun = j - i;
        runs++; i = j;
    }
    printf("uniq: %lu distinct lines, longest run %lu\n", (unsigned long)runs, (unsigned long)maxrun);
    free(copy); free(copy2);
}

static void frequencies(struct lines *l)
{
    struct wcount counts[64];
    int nw = 0;
    long total = 0;
    for (size_t i = 0; i < l->n; i++) {
        /* strtok writes terminators into the string it splits, so it gets a copy. */
        char *dup = malloc(strlen(l->v[i]) + 1);
        strcpy(dup, l->v[i]);
        for (char *w = strtok(dup, " \t"); w; w = strtok(NULL, " \t")) {
            char low[32];
            size_t k;
            for (k = 0; w[k] && k < sizeof low - 1; k++) low[k] = (char)tolower((unsigned char)w[k]);
            low[k] = 0;
            int j;
            for (j = 0; j < nw && strcmp(counts[j].word, low); j++) {}
            /* j equals nw when the search found nothing. A new entry starts at 0 and the increment
               below makes it 1. Once 64 words are stored, a further new word is skipped and left
               out of total too. */
            if (j == nw) { if (nw == 64) continue; strcpy(counts[nw].word, low); counts[nw++].n = 0; }
            counts[j].n++; total++;
        }
        free(dup);
    }
    qsort(counts, (size_t)nw, sizeof counts[0], cmp_count);
    printf("words: %ld total, %d distinct\n", total, nw);
    for (int i = 0; i < nw; i++) printf("%-10s%5d%c", counts[i].word, counts[i].n, i % 4 == 3 || i == nw - 1 ? '\n' : ' ');
}

/* Numbers among the words, found with getc and put back with ungetc so that
 * fscanf can read them whole. */
static void numbers(const char *name)
{
    FILE *f = fopen(name, "r");
    int c, ints = 0, others = 0;
    double sum = 0;
    while ((c = getc(f)) != EOF) {
        /* c is the first character of a word here, because the loop below skips the rest of each
           word. The dash inside x-ray is therefore not tried as a number. */
        if (isdigit(c) || c == '-') {
            int prev_space = 1;
            if (ungetc(c, f) != c) { puts("ungetc failed"); exit(1); }
            double d;
            if (prev_space && fscanf(f, "%lf", &d) == 1) { sum += d; ints++; }
            else { getc(f); others++; }
        }
        while (c != EOF && !isspace(c)) c = getc(f);
    }
    printf("numbers: %d read, %d not numbers, sum %.3f\n", ints, others, sum);
    fclose(f);
}

static void buffered_outputs(void)
{
    static const int modes[] = { _IOFBF, _IOLBF, _IONBF };
    static const char *names[] = { "full", "line", "none" };
    for (int m = 0; m < 3; m++) {
        FILE *f = fopen("tt_out.txt", "wb");
        char buf[64];
        /* setvbuf has to come before any other operation on the stream. The stream uses buf until
           fclose, so the file must be closed before this loop pass ends. */
        if (setvbuf(f, m == 2 ? NULL : buf, modes[m], sizeof buf) != 0) { printf("setvbuf %s failed\n", names[m]); exit(1); }
        long sum = 0;
        /* Each mode name has four letters, so the sum is 2590 for all three: 1200 for names, 600
           for blanks and separators, 790 for digits. */
        for (int i = 0; i < 300; i++) sum += fprintf(f, "%s %d%c", names[m], i, i % 10 == 9 ? '\n' : ' ');
        long pos = ftell(f);
        fclose(f);
        f = fopen("tt_out.txt", "rb");
        fseek(f, 0, SEEK_END);
        long size = ftell(f);
        rewind(f);
        char line[256];
        int nlines = 0;
        while (fgets(line, sizeof line, f)) nlines++;
        /* The fgets call that meets the end of the file leaves the array unchanged, so line still
           holds the last line read. */
        printf("setvbuf %s: printed %ld, position %ld, file %ld bytes, %d lines, last \"%.*s\"\n", names[m], sum, pos,
               size, nlines, (int)strcspn(line, "\n"), line);
        fclose(f);
    }
    remove("tt_out.txt");
}

/* Standard input: comment lines skipped with getc/ungetc, records read
 * with scanf, bad records skipped to the end of the line. */
static void inventory(void)
{
    int c, records = 0, bad = 0;
    double total = 0;
    for (;;) {
        while ((c = getchar()) == ' ' || c == '\t' || c == '\n') {}
        if (c == EOF) break;
        if (c == '#') { while ((c = getchar()) != '\n' && c != EOF) {} continue; }
        ungetc(c, stdin);
        char name[32];
        int qty;
        double price;
        /* A non-blank character is waiting, so the name is read and a bad record gives 1 or 2:
           "nut x 1.0" stops at x with 1. */
        int r = scanf("%31s %d %lf", name, &qty, &price);
        if (r == 3) { records++; total += qty * price; printf("stdin: %-12s %5d x %10.3f = %12.3f\n", name, qty, price, qty * price); }
        else {
            bad++;
            printf("stdin: bad record after %d fields\n", r);
            while ((c = getchar()) != '\n' && c != EOF) {}
        }
    }
    printf("stdin: %d records, %d bad, total %.2f, eof %d\n", records, bad, total, feof(stdin) != 0);
}

int main(void)
{
    if (!setlocale(LC_ALL, "C")) { puts("setlocale failed"); return 1; }
    setvbuf(stdout, NULL, _IOFBF, 1024);
    write_corpus("tt_corpus.txt");
    wc("tt_corpus.txt");
    long pieces;
    struct lines l = read_lines("tt_corpus.txt", &pieces);
    printf("fgets: %lu lines in %ld pieces\n", (unsigned long)l.n, pieces);
    sort_uniq(&l);
    frequencies(&l);
    numbers("tt_corpus.txt");
    buffered_outputs();
    inventory();
    /* Case mapping and classification over every byte of the C locale. */
    unsigned long h = 0;
    for (int c = 0; c < 256; c++)
        h = h * 31 + (unsigned)(isalpha(c) != 0) + 2u * (isdigit(c) != 0) + 4u * (isspace(c) != 0) + 8u * (ispunct(c) != 0)
            + 16u * (isupper(c) != 0) + 32u * (isprint(c) != 0) + 64u * (iscntrl(c) != 0) + 128u * (unsigned)toupper(c)
            + 256u * (unsigned)tolower(c) + 512u * (isxdigit(c) != 0) + 1024u * (isgraph(c) != 0);
    /* The mask gives the same hash whether unsigned long has 32 or 64 bits. */
    printf("ctype hash %08lx\n", h & 0xffffffffUL);
    for (size_t i = 0; i < l.n; i++) free(l.v[i]);
    free(l.v);
    remove("tt_corpus.txt");
    return 0;
}
