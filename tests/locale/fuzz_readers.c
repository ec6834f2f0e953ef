/* The readers of catalog, translation-table, list and locale-module files
 * against damaged input: seeded random mutations and truncations of good
 * files.  Nothing may crash; a damaged file is refused or read within its
 * bounds. */
#include <direct.h>
#include <iconv.h>
#include <locale.h>
#include <nl_types.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

static unsigned seed = 2026;
/* The fixed seed makes every run repeat the same sequence, and all the tests share it, so one more
   call shifts every later case. The shift drops the low bits, which repeat soonest in a generator
   that wraps at a power of two. */
static unsigned rnd(void) { seed = seed * 1103515245u + 12345u; return seed >> 8; }

/* The result is a static buffer that the next call overwrites; the caller must not free it. At
   most 65536 bytes are read, and the length is left unset when the file cannot be opened. */
static unsigned char *slurp(const char *path, size_t *n) {
    FILE *f = fopen(path, "rb");
    if (!f) return NULL;
    static unsigned char buf[1 << 16];
    *n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    return buf;
}

static void spill(const char *path, const unsigned char *data, size_t n) {
    FILE *f = fopen(path, "wb");
    if (!f) return;
    fwrite(data, 1, n, f);
    fclose(f);
}

static void fuzz_catalogs(void) {
    size_t n;
    unsigned char *good = slurp("demo.cat", &n);
    CHECK(good != NULL);
    if (!good) return;
    static unsigned char work[1 << 16];
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        memcpy(work, good, n);
        size_t len = n;
        int flips = 1 + (int)(rnd() % 4);
        for (int k = 0; k < flips; ++k) {
            /* Three times in four the position is within the first 96 bytes, or within the whole
               file if it is shorter. */
            size_t at = rnd() % 4 ? rnd() % (n < 96 ? n : 96) : rnd() % n;  /* mostly the directory */
            work[at] = (unsigned char)rnd();
        }
        /* One file in five is cut to between 0 and n - 1 bytes, so an empty file can occur too. */
        if (rnd() % 5 == 0) len = rnd() % n;
        spill("fz.cat", work, len);
        nl_catd cd = catopen("fz.cat", 0);
        if (cd == (nl_catd)-1) continue;
        ++opened;
        for (int s = 0; s < 10; ++s)
            for (int m = 0; m < 8; ++m) {
                const char *t = catgets(cd, s, m, "d");
                CHECK(t != NULL);
            }
        CHECK_EQ(catclose(cd), 0);
    }
    /* If every damaged file were refused, catgets would never have run on one and the loop would
       prove nothing. */
    CHECK(opened > 0);
}

static void fuzz_tables(void) {
    _mkdir("fzt");
    _mkdir("fzt\\iconvTab");
    _mkdir("fzt\\iconv");
    _putenv("LOCPATH=fzt");
    for (int round = 0; round < 2000; ++round) {
        unsigned char t[300];
        for (int i = 0; i < 300; ++i) t[i] = (unsigned char)rnd();
        /* A valid kind byte gets the random table past the first test; bytes 1 and 3 are held to 0
           or 1 as flags. */
        t[0] = rnd() % 2 ? 's' : '2';
        t[1] = (unsigned char)(rnd() % 2);
        t[3] = (unsigned char)(rnd() % 2);
        /* 288 is the 32-byte head plus 256 map entries; one table in four gets a random length
           instead. */
        size_t len = rnd() % 4 ? 288 : rnd() % 300;
        spill("fzt\\iconvTab\\FZ-A_FZ-B", t, len);
        /* a list file of random text as well */
        char list[200];
        int ln = (int)(rnd() % sizeof list);
        static const char alphabet[] = "FZ-AB_ \t\n#;xy";
        for (int i = 0; i < ln; ++i) list[i] = alphabet[rnd() % (sizeof alphabet - 1)];
        spill("fzt\\iconvTab\\iconv.lst", (unsigned char *)list, (size_t)ln);
        iconv_t cd = iconv_open(rnd() % 2 ? "FZ-B" : "Y", rnd() % 2 ? "FZ-A" : "X");
        if (cd == (iconv_t)-1) continue;
        char in[64], out[64];
        for (int i = 0; i < 64; ++i) in[i] = (char)rnd();
        char *ip = in, *op = out;
        size_t il = rnd() % 64, ol = rnd() % 64;
        iconv(cd, &ip, &il, &op, &ol);
        /* Any result of iconv will do here; what counts is that neither pointer has passed its
           array. */
        CHECK(ip <= in + 64 && op <= out + 64);
        iconv_close(cd);
    }
    _putenv("LOCPATH=");
}

static void fuzz_modules(void) {
    size_t n;
    unsigned char *good = slurp("TESTLOC.LCL", &n);
    CHECK(good != NULL);
    if (!good) return;
    static unsigned char copy[1 << 16];
    memcpy(copy, good, n);
    for (int round = 0; round < 60; ++round) {
        /* The first 30 rounds cut at even steps from 0 to 29/30 of the file, the others at random,
           and no copy is ever whole. With 3000 bytes the steps are 0, 100, 200 up to 2900. */
        size_t len = round < 30 ? (size_t)round * n / 30 : rnd() % n;
        spill("FZMOD.LCL", copy, len);
        CHECK(setlocale(LC_ALL, ".\\FZMOD.LCL") == NULL);
        /* A refused module must leave the current locale as it was. */
        CHECK_STR(setlocale(LC_ALL, NULL), "C");
    }
}

int main(void) {
    fuzz_catalogs();
    fuzz_tables();
    fuzz_modules();
    return TEST_DONE();
}
