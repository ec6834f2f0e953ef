/* Message catalogs: catopen, catgets, catclose over a catalog made by catc
 * (catalogs/demo.msg), the NLSPATH templates and LANG, sharing of
 * descriptors, and files that are not whole catalogs. */
#include <direct.h>
#include <errno.h>
#include <nl_types.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

/* The tests judge a lookup by what comes back: the message text, or this very default pointer.
   test_lookup reads a good catalog, test_bad_files writes small damaged ones and expects a refusal
   at open or at lookup, and test_nlspath places copies of demo.cat where the search templates
   should or should not find them. demo.cat must be in the current directory, because copy_catalog
   opens it there by plain name. */
static const char *D = "default";

static void test_lookup(void) {
    /* An arbitrary marker: successful opens, missed lookups and refused descriptors must all leave
       errno as it was, which the later checks against 99 confirm. */
    errno = 99;
    nl_catd cd = catopen("demo.cat", 0);
    CHECK(cd != (nl_catd)-1);
    CHECK_EQ(errno, 99);
    if (cd == (nl_catd)-1) return;
    /* A row with NULL text expects the default. These rows cover absent sets, gaps between message
       numbers, negative numbers and 70000, which does not fit in 16 bits and must not wrap round
       to a smaller number. */
    static const struct { int set, msg; const char *text; } cases[] = {
        {1, 1, "plain text of set 1"}, {1, 2, "quoted, with a tab\there"},
        {1, 3, "first line\nsecond line"}, {3, 1, "set three, one"}, {3, 5, "set three, five"},
        {7, 2, "seven two"},
        {0, 1, NULL}, {3, 2, NULL}, {3, 6, NULL}, {8, 1, NULL}, {9, 1, NULL}, {-1, 1, NULL},
        {1, -1, NULL}, {1, 70000, NULL}, {2, 1, NULL},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const char *got = catgets(cd, cases[i].set, cases[i].msg, D);
        CHECK_STR(got, cases[i].text ? cases[i].text : D);
    }
    CHECK(catgets(cd, 3, 5, D) == catgets(cd, 3, 5, D)); /* kept after the first read */
    CHECK_EQ(errno, 99);

    /* the same name again: the same descriptor, closed on the second close */
    nl_catd again = catopen("demo.cat", 0);
    CHECK(again == cd);
    /* Two opens need two closes: after this first one the descriptor must still deliver messages. */
    CHECK_EQ(catclose(cd), 0);
    CHECK_STR(catgets(cd, 1, 1, D), "plain text of set 1");
    CHECK_EQ(catclose(cd), 0);
    CHECK_EQ(catclose((nl_catd)-1), -1);
    CHECK(catgets((nl_catd)-1, 1, 1, D) == D);
    CHECK(catgets(NULL, 1, 1, D) == D);
    CHECK_EQ(errno, 99);
}

static void write_file(const char *path, const unsigned char *data, size_t n) {
    /* Binary mode keeps the bytes exact; text mode would put a carriage return before any byte
       equal to a line feed. */
    FILE *f = fopen(path, "wb");
    CHECK(f != NULL);
    if (!f) return;
    fwrite(data, 1, n, f);
    fclose(f);
}

static void test_bad_files(void) {
    /* header: magic, set count, highest set; then set headers and entries */
    static const unsigned char bad_magic[40] = {0xF8, 0x01, 0, 0, 1, 0, 1, 0};
    /* The [28] designator continues the data at byte 28; the bytes skipped and those after the
       last value are zero. */
    static const unsigned char past_end[40] = {0xF9, 0x01, 0, 0, 1, 0, 1, 0, [28] = 1, 0, 9, 0};
    static const unsigned char more_sets[40] = {0xF9, 0x01, 0, 0, 3, 0, 1, 0, [28] = 1, 0, 1, 0, 1, 0, 1, 0, 40, 0, 0, 0};
    static const unsigned char above[48] = {0xF9, 0x01, 0, 0, 1, 0, 1, 0, [28] = 5, 0, 1, 0, 1, 0, 1, 0, 40, 0, 0, 0};
    static const unsigned char twice[64] = {0xF9, 0x01, 0, 0, 2, 0, 1, 0, [28] = 1, 0, 1, 0, 1, 0, 1, 0, 60, 0, 0, 0,
                                            1, 0, 1, 0, 1, 0, 1, 0, 60, 0, 0, 0};
    static const unsigned char short_head[10] = {0xF9, 0x01, 0, 0};
    /* The length travels with each array because the data holds zero bytes, so strlen could not
       measure it. */
    static const struct { const char *name; const unsigned char *data; size_t n; } files[] = {
        {"bad_magic.cat", bad_magic, sizeof bad_magic}, {"past_end.cat", past_end, sizeof past_end},
        {"more_sets.cat", more_sets, sizeof more_sets}, {"above.cat", above, sizeof above},
        {"twice.cat", twice, sizeof twice}, {"short.cat", short_head, sizeof short_head},
    };
    for (unsigned i = 0; i < sizeof files / sizeof files[0]; ++i) {
        write_file(files[i].name, files[i].data, files[i].n);
        CHECK(catopen(files[i].name, 0) == (nl_catd)-1);
    }
    CHECK(catopen("no-such.cat", 0) == (nl_catd)-1);
    /* a message whose text lies past the end: the default */
    static const unsigned char far[40] = {0xF9, 0x01, 0, 0, 1, 0, 1, 0, [28] = 1, 0, 1, 0, 1, 0, 5, 0, 0xFF, 0x7F, 0, 0};
    write_file("far.cat", far, sizeof far);
    /* Unlike the files above, this one opens: the bad text position only matters when the message
       is fetched, and then just that lookup falls back to the default. */
    nl_catd cd = catopen("far.cat", 0);
    CHECK(cd != (nl_catd)-1);
    if (cd != (nl_catd)-1) {
        CHECK(catgets(cd, 1, 1, D) == D);
        CHECK_EQ(catclose(cd), 0);
    }
}

static void copy_catalog(const char *to) {
    FILE *in = fopen("demo.cat", "rb"), *out = fopen(to, "wb");
    CHECK(in && out);
    if (!in || !out) return;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
    fclose(in);
    fclose(out);
}

static void test_nlspath(void) {
    /* The results are not checked, so directories left by an earlier run do not fail the test. */
    _mkdir("cat_xx");
    _mkdir("cat_xx\\YY");
    copy_catalog("cat_xx\\YY\\found.cat");
    copy_catalog("fixed.cat");
    _putenv("LANG=xx_YY.utf8");
    /* With this LANG, %l is xx and %t is YY. For found.cat the first template names a file in a
       directory the test never creates, the second has no %N, and the third becomes
       cat_xx\YY\found.cat, which is the copy made above. */
    _putenv("NLSPATH=nowhere\\%N;fixed.cat;cat_%l\\%t\\%N");
    nl_catd cd = catopen("found.cat", 0);
    CHECK(cd != (nl_catd)-1);
    if (cd != (nl_catd)-1) {
        CHECK_STR(catgets(cd, 7, 2, D), "seven two");
        catclose(cd);
    }
    /* a template without %N or %L is never tried */
    CHECK(catopen("other.cat", 0) == (nl_catd)-1);
    _putenv("NLSPATH=");
    _putenv("LANG=");
}

int main(void) {
    test_lookup();
    test_bad_files();
    test_nlspath();
    return TEST_DONE();
}
