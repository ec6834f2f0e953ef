/* Locales, side by side in the same locale and code set: setlocale back and
 * forth, strcoll and strxfrm in de_DE (code page 850), iconv of 64 MiB from
 * a one-byte set to UCS-2 and back and from a double-byte set to UCS-2, and
 * catgets.  glibc uses the same sources compiled by its localedef and
 * gencat (bench/CMakeLists.txt puts them beside the programs).
 * bench-cases: setlocale strcoll strxfrm iconv_sb iconv_db catgets */
#include <iconv.h>
#include <locale.h>
#include <nl_types.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifndef __ZEPCRT__
#include <unistd.h>
#endif

#ifdef __ZEPCRT__
#define DE "de_DE"
#define SB "ZEP-850"
#define DB "ZEP-932"
#define CATALOG "bench_zep.cat"
#else
#define DE "de_DE.IBM850"
#define SB "IBM850"
#define DB "SHIFT_JIS"
#define CATALOG "bench_glibc.cat"
#endif

/* Results are added to this volatile so that the compiler cannot drop the measured calls as
   unused. */
static volatile unsigned long sink;
/* Filled once by find_here at the start of main; the catalog path, and under glibc the locale
   path, are built from it. */
static char here[1024];

/* The directory of this program's build tree (bench/). */
static void find_here(void) {
#ifdef __ZEPCRT__
    /* The arguments in this file are separated by zero bytes, so read as a string the buffer ends
       after the program's own path. */
    FILE *f = fopen("/proc/self/cmdline", "rb");
    size_t n = f ? fread(here, 1, sizeof here - 1, f) : 0;
    if (f) fclose(f);
    here[n] = 0;
#else
    ssize_t n = readlink("/proc/self/exe", here, sizeof here - 1);
    /* readlink adds no terminator and returns -1 on failure, which leaves an empty string here. */
    here[n > 0 ? n : 0] = 0;
#endif
    /* The first cut removes the program's name, the second the directory holding it:
       "/b/bench/x/prog" becomes "/b/bench". */
    for (int k = 0; k < 2; ++k) {
        char *slash = strrchr(here, '/');
        if (slash) *slash = 0;
    }
}

static unsigned seed = 12345;
/* The low bits of this kind of generator repeat after short periods, so the lowest eight are
   dropped before callers take remainders. */
static unsigned rnd(void) { seed = seed * 1103515245u + 12345u; return seed >> 8; }

/* Words of letters of code page 850, umlauts among them. */
static char (*make_words(int n))[16] {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\x84\x94\x81\x8e\x99\x9a\xe1";
    char (*w)[16] = malloc((size_t)n * 16);
    for (int i = 0; i < n; ++i) {
        /* Lengths run from 3 to 12, so a word and its terminator fit the 16-byte row. */
        int len = 3 + (int)(rnd() % 10);
        /* The - 1 keeps the literal's terminating zero from being picked as a letter. */
        for (int k = 0; k < len; ++k) w[i][k] = letters[rnd() % (sizeof letters - 1)];
        w[i][len] = 0;
    }
    return w;
}

/* Ends the whole program with status 1, so a case that cannot be set up does not finish as if it
   had been measured. */
static void need(int ok, const char *what) {
    if (!ok) { fprintf(stderr, "bench: %s failed\n", what); exit(1); }
}

static void bench_setlocale(void) {
    /* Checked once before the loop: a missing locale would otherwise make the loop time failing
       calls. */
    need(setlocale(LC_ALL, DE) != NULL, "setlocale");
    setlocale(LC_ALL, "C");
    for (int i = 0; i < 10000; ++i) {
        sink += (unsigned long)setlocale(LC_ALL, DE);
        sink += (unsigned long)setlocale(LC_ALL, "C");
    }
}

static void bench_strcoll(void) {
    need(setlocale(LC_ALL, DE) != NULL, "setlocale");
    char (*w)[16] = make_words(4096);
    long acc = 0;
    /* The two indices differ by 6i + 3, which is odd, so a word is never compared with its own
       slot. For i = 1 the words are 1 and 10. */
    for (int i = 0; i < 1000000; ++i) acc += strcoll(w[i & 4095], w[(i * 7 + 3) & 4095]);
    sink += (unsigned long)acc;
}

/* The sorted elements are pointers, so qsort passes pointers to those pointers. Plain strcmp is
   enough because strxfrm keys compare in the order strcoll gives the words. */
static int cmp_keys(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

static void bench_strxfrm(void) {
    need(setlocale(LC_ALL, DE) != NULL, "setlocale");
    int n = 1000000;
    char (*w)[16] = make_words(n);
    char **keys = malloc((size_t)n * sizeof *keys);
    char *pool = malloc((size_t)n * 80);
    for (int i = 0; i < n; ++i) {
        /* Each key owns a fixed 80-byte slot of the pool; sorting moves only the pointers. */
        keys[i] = pool + (size_t)i * 80;
        sink += strxfrm(keys[i], w[i], 80);
    }
    qsort(keys, (size_t)n, sizeof *keys, cmp_keys);
    sink += (unsigned long)keys[0][0];
}

static void convert_all(iconv_t cd, char *in, size_t n, char *out, size_t room) {
    /* iconv advances the pointers and lowers the counts it is given, so it works on copies; room -
       ol is then the number of bytes written. */
    char *ip = in, *op = out;
    size_t il = n, ol = room;
    need(iconv(cd, &ip, &il, &op, &ol) != (size_t)-1, "iconv");
    sink += room - ol;
}

static void bench_iconv_sb(void) {
    size_t n = 64u << 20;
    char *text = malloc(n), *wide = malloc(2 * n), *back = malloc(n);
    /* Cycles through the 224 codes from 0x20 to 0xFF, leaving out the control codes below. */
    for (size_t i = 0; i < n; ++i) text[i] = (char)(0x20 + i % 0xE0);
    iconv_t to = iconv_open("UCS-2", SB), from = iconv_open(SB, "UCS-2");
    need(to != (iconv_t)-1 && from != (iconv_t)-1, "iconv_open");
    convert_all(to, text, n, wide, 2 * n);
    /* Each one-byte character takes exactly two bytes in UCS-2, so the whole wide buffer is input
       here and the result must equal the text again. */
    convert_all(from, wide, 2 * n, back, n);
    need(memcmp(text, back, n) == 0, "round trip");
}

static void bench_iconv_db(void) {
    size_t n = 64u << 20;
    char *text = malloc(n), *wide = malloc(2 * n);
    /* Each group of four bytes is a letter, a space and one two-byte character. These three
       characters become six bytes, so 2 * n bytes of output is more than enough. */
    for (size_t i = 0; i < n; i += 4) {
        text[i] = 'a' + (char)(i % 26);
        text[i + 1] = ' ';
        text[i + 2] = (char)0x88;                    /* kanji row */
        /* Second bytes run from 0x9F to 0xDE; the kanji under lead byte 0x88 begin at 0x9F. */
        text[i + 3] = (char)(0x9f + (i / 4) % 64);
    }
    iconv_t cd = iconv_open("UCS-2", DB);
    need(cd != (iconv_t)-1, "iconv_open");
    convert_all(cd, text, n, wide, 2 * n);
}

static void bench_catgets(void) {
    char path[1100];
    strcpy(path, here);
    strcat(path, "/" CATALOG);
    nl_catd cd = catopen(path, 0);
    need(cd != (nl_catd)-1, "catopen");
    /* Walks sets 1 to 4 and messages 1 to 50: i = 5 asks for set 2, message 6. The "x" comes back
       when a message is not found. */
    for (int i = 0; i < 1000000; ++i) sink += (unsigned long)catgets(cd, 1 + i % 4, 1 + i % 50, "x");
    catclose(cd);
}

int main(int argc, char **argv) {
    find_here();
#ifndef __ZEPCRT__
    char lp[1100];
    strcpy(lp, here);
    strcat(lp, "/glibc-locales");
    /* glibc looks for locales in LOCPATH when setlocale loads them, so this must be set before a
       case runs. */
    setenv("LOCPATH", lp, 1);
#endif
    const char *c = argc > 1 ? argv[1] : "strcoll";
    if (!strcmp(c, "setlocale")) bench_setlocale();
    else if (!strcmp(c, "strcoll")) bench_strcoll();
    else if (!strcmp(c, "strxfrm")) bench_strxfrm();
    else if (!strcmp(c, "iconv_sb")) bench_iconv_sb();
    else if (!strcmp(c, "iconv_db")) bench_iconv_db();
    else if (!strcmp(c, "catgets")) bench_catgets();
    return 0;
}
