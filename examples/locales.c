/* locales.c - locales generated from the system's locale sources: a date,
 * a number and a money amount in three locales, words sorted with strcoll,
 * a text converted between code sets, and a message from a catalog.
 *
 *   ./zep run examples/locales.c
 *
 * The locales use code page 850; the program writes everything through
 * iconv to UCS-2 and on to UTF-8 for the terminal. */
#include <iconv.h>
#include <locale.h>
#include <monetary.h>
#include <nl_types.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "zephost.h"

/* Write text of code page 850 as UTF-8. */
static void say(const char *text) {
    static iconv_t cd = (iconv_t)-1;
    if (cd == (iconv_t)-1) cd = iconv_open("UCS-2", "ZEP-850");
    unsigned short wide[512];
    char *in = (char *)text, *out = (char *)wide;
    size_t il = strlen(text), ol = sizeof wide;
    if (cd == (iconv_t)-1 || iconv(cd, &in, &il, &out, &ol) == (size_t)-1) {
        fputs(text, stdout);
        return;
    }
    for (unsigned short *w = wide; (char *)w < out; ++w) {
        unsigned u = *w;
        if (u < 0x80) putchar((int)u);
        else if (u < 0x800) { putchar(0xC0 | (u >> 6)); putchar(0x80 | (u & 0x3F)); }
        else { putchar(0xE0 | (u >> 12)); putchar(0x80 | ((u >> 6) & 0x3F)); putchar(0x80 | (u & 0x3F)); }
    }
}

static int by_strcoll(const void *a, const void *b) { return strcoll(*(char *const *)a, *(char *const *)b); }

static void show_locale(const char *name) {
    if (!setlocale(LC_ALL, name)) {
        printf("%s: not available\n", name);
        return;
    }
    char line[256], date[100], money[64];
    struct tm tm = {.tm_mday = 14, .tm_mon = 6, .tm_year = 126, .tm_wday = 2, .tm_hour = 9, .tm_min = 30};
    strftime(date, sizeof date, "%A %x %X", &tm);
    strfmon(money, sizeof money, "%n", -1234567.891);
    sprintf(line, "%-6s %-34s %12.2f   %s\n", name, date, 31415.9265, money);
    say(line);
    /* "\x84" a, "\x81" u, "\x94" o with diaeresis, "\x8a" e grave in code page 850 */
    const char *words[] = {"zebra", "\x84pfel", "Apfel", "apfel", "M\x81ller", "Muller", "\x94l", "ol", "caf\x8a", "cafe"};
    size_t n = sizeof words / sizeof words[0];
    qsort(words, n, sizeof words[0], by_strcoll);
    say("       ");
    for (size_t i = 0; i < n; ++i) {
        say(words[i]);
        say(i + 1 < n ? " " : "\n");
    }
    /* a message from the locale's catalog */
    const char *dir = ZhLocalePath();
    if (dir) {
        static char nlspath[600]; /* stays in the environment after return */
        sprintf(nlspath, "NLSPATH=%s\\messages\\%%L\\%%N", dir);
        _putenv(nlspath);
    }
    nl_catd cat = catopen("zepdemo.cat", NL_CAT_LOCALE);
    sprintf(line, catgets(cat, 1, 1, "(no catalog for %s)"), name);
    say("       ");
    say(line);
    say("\n");
    if (cat != (nl_catd)-1) catclose(cat);
}

int main(void) {
    show_locale("en_US");
    show_locale("de_DE");
    show_locale("fr_FR");
    /* a conversion between two one-byte code sets through a generated table */
    setlocale(LC_ALL, "C");
    iconv_t cd = iconv_open("ZEP-1252", "ZEP-850");
    char src[] = "Gr\x81\xe1" "e", dst[16] = {0};
    char *in = src, *out = dst;
    size_t il = strlen(src), ol = sizeof dst - 1;
    if (cd != (iconv_t)-1 && iconv(cd, &in, &il, &out, &ol) != (size_t)-1) {
        printf("ZEP-850 -> ZEP-1252:");
        for (char *p = src; *p; ++p) printf(" %02X", (unsigned char)*p);
        printf("  ->");
        for (char *p = dst; *p; ++p) printf(" %02X", (unsigned char)*p);
        printf("\n");
        iconv_close(cd);
    }
    return 0;
}
