/* probe.c - made with glibc, once: prints, for one locale, the values that
 * the library's generated locale of the same source and code set must give
 * (langinfo items, lconv, class bits and case maps of every byte, strftime
 * of fixed formats, and the strcoll order of a word list), as a C
 * initializer for glibc_table.h.  Built and run by make_table.sh; not part
 * of the build.
 *
 *   probe NAME GLIBC_LOCALE CODESET  (words in UTF-8 on standard input) */
#include <ctype.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <monetary.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Writes a string as a C literal, or 0 for a null pointer, which serves as a null initializer. */
static void cstr(const char *s) {
    if (!s) { printf("0"); return; }
    putchar('"');
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p) {
        /* Octal escapes always have three digits, so a digit that follows cannot be taken into
           them: byte 0xE4 becomes \344. The question mark is escaped so that no trigraph can form. */
        if (*p >= 0x20 && *p < 0x7F && *p != '"' && *p != '\\' && *p != '?') putchar(*p);
        else printf("\\%03o", *p);
    }
    putchar('"');
}

static const char *const kFormats[] = {"%a %A %b %B", "%x", "%X", "%p", "%e %B %Y", "%a %d %b %Y %T"};

int main(int argc, char **argv) {
    if (argc != 4) return 2;
    if (!setlocale(LC_ALL, argv[2])) { fprintf(stderr, "no locale %s\n", argv[2]); return 1; }
    iconv_t cd = iconv_open(argv[3], "UTF-8");
    if (cd == (iconv_t)-1) { perror("iconv_open"); return 1; }
    /* generated.c has room for 200 words, and its buffer for a pair of words relies on the 64-byte
       limit here. */
    static char words[200][64];
    int nw = 0;
    char line[256];
    while (nw < 200 && fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        if (!line[0]) continue;
        char *in = line, *out = words[nw];
        /* One byte is held back for the terminator, so a converted word has at most 63 bytes. */
        size_t il = strlen(line), ol = sizeof words[0] - 1;
        /* Puts the converter back in its initial state, since a word that failed may have left it
           in the middle of a sequence. */
        iconv(cd, NULL, NULL, NULL, NULL);
        /* The count is not raised for a rejected word, so the next one overwrites its slot and
           whatever was partly written there. */
        if (iconv(cd, &in, &il, &out, &ol) == (size_t)-1 || il) continue;  /* not in the code set */
        *out = 0;
        ++nw;
    }
    printf("{\n  \"%s\",\n  {", argv[1]);
    /* The position in this array is the item number that generated.c passes to the library, so
       entries cannot be moved. ABDAY_1 stands at 8, ABMON_1 at 22 and RADIXCHAR at 46; a 0 entry
       is printed as 0 and not compared. */
    static const nl_item items[51] = {
        0, 0, D_T_FMT, D_FMT, T_FMT, T_FMT_AMPM, AM_STR, PM_STR,
        ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7,
        DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7,
        ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6, ABMON_7, ABMON_8, ABMON_9,
        ABMON_10, ABMON_11, ABMON_12,
        MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9, MON_10, MON_11, MON_12,
        RADIXCHAR, THOUSEP, YESEXPR, NOEXPR, 0};
    for (int i = 0; i < 51; ++i) {
        printf(i % 4 ? " " : "\n   ");
        if (items[i]) cstr(nl_langinfo(items[i])); else printf("0");
        printf(",");
    }
    struct lconv *lc = localeconv();
    printf("\n  },\n  {");
    const char *ls[10] = {lc->decimal_point, lc->thousands_sep, lc->grouping, lc->int_curr_symbol,
                          lc->currency_symbol, lc->mon_decimal_point, lc->mon_thousands_sep,
                          lc->mon_grouping, lc->positive_sign, lc->negative_sign};
    for (int i = 0; i < 10; ++i) { cstr(ls[i]); printf(", "); }
    /* The casts make the numbers independent of whether char is signed, and generated.c casts its
       side the same way: -1 becomes 255. */
    printf("},\n  {%d, %d, %d, %d, %d, %d, %d, %d},\n", (unsigned char)lc->int_frac_digits,
           (unsigned char)lc->frac_digits, (unsigned char)lc->p_cs_precedes,
           (unsigned char)lc->p_sep_by_space, (unsigned char)lc->n_cs_precedes,
           (unsigned char)lc->n_sep_by_space, (unsigned char)lc->p_sign_posn,
           (unsigned char)lc->n_sign_posn);
    /* classes of the bytes, in the library's bits */
    printf("  {");
    for (int c = 0; c < 256; ++c) {
        /* glibc promises only nonzero for a member of a class, so each answer is turned into the
           library's own bit. */
        unsigned b = 0;
        if (isxdigit(c)) b |= 0x1; if (isdigit(c)) b |= 0x2; if (isspace(c)) b |= 0x8;
        if (ispunct(c)) b |= 0x10; if (iscntrl(c)) b |= 0x20; if (islower(c)) b |= 0x40;
        if (isupper(c)) b |= 0x80; if (isalpha(c)) b |= 0x100; if (isgraph(c)) b |= 0x200;
        if (isprint(c)) b |= 0x400; if (isalnum(c)) b |= 0x800; if (isblank(c)) b |= 0x1000;
        printf(c % 16 ? " " : "\n   ");
        printf("%u,", b);
    }
    printf("\n  },\n  {");
    for (int c = 0; c < 256; ++c) printf("%s%d,", c % 16 ? " " : "\n   ", toupper(c));
    printf("\n  },\n  {");
    for (int c = 0; c < 256; ++c) printf("%s%d,", c % 16 ? " " : "\n   ", tolower(c));
    printf("\n  },\n  {");
    /* The same moment as in generated.c; a change here needs the same change there and a new
       table. */
    struct tm tm = {.tm_sec = 9, .tm_min = 7, .tm_hour = 14, .tm_mday = 5, .tm_mon = 2,
                    .tm_year = 124, .tm_wday = 2, .tm_yday = 64};
    for (unsigned i = 0; i < sizeof kFormats / sizeof kFormats[0]; ++i) {
        char buf[256];
        strftime(buf, sizeof buf, kFormats[i], &tm);
        printf("\n    ");
        cstr(buf);
        printf(",");
    }
    printf("\n  },\n  {");
    /* Format order and value order fix the place of each result, f * 3 + v, which generated.c uses
       to look it up. */
    static const char *const mformats[] = {"%n", "%i", "%=*#6.2n", "%!n", "%^n", "%-16n|", "%16n|", "%#3n"};
    static const double values[] = {1234.567, -1234.567, 0.25};
    for (unsigned f = 0; f < sizeof mformats / sizeof mformats[0]; ++f)
        for (unsigned v = 0; v < 3; ++v) {
            char buf[256];
            /* After a failure the buffer's contents are not defined, so a fixed text takes their
               place. */
            if (strfmon(buf, sizeof buf, mformats[f], values[v]) < 0) strcpy(buf, "(error)");
            printf("\n    ");
            cstr(buf);
            printf(",");
        }
    /* The count comes before the words because the structure has it there. */
    printf("\n  },\n  %d,\n  {", nw);
    for (int i = 0; i < nw; ++i) { printf(i % 6 ? " " : "\n    "); cstr(words[i]); printf(","); }
    printf("\n  },\n  \"");
    /* Every ordered pair is written, including a word with itself, as one string of nw * nw
       characters: 200 words give 40000. */
    for (int i = 0; i < nw; ++i)
        for (int j = 0; j < nw; ++j) {
            int r = strcoll(words[i], words[j]);
            putchar(r < 0 ? '<' : r > 0 ? '>' : '=');
        }
    printf("\",\n},\n");
    return 0;
}
