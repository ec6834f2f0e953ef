/* setlocale: queries, the name grammar and composite lists, module loading
 * (current directory, alternate code-page file, LOCPATH), reuse, the
 * module's globals block, and the restore after every kind of failure. */
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "harness.h"

static const char *q(int c) {
    const char *s = setlocale(c, NULL);
    return s ? s : "(null)";
}

static void reset(void) { CHECK(setlocale(LC_ALL, "C") != NULL); }

static void test_initial_queries(void) {
    CHECK_STR(q(LC_ALL), "C");
    CHECK_STR(q(LC_TIME), "C");
    CHECK_STR(q(LC_SYNTAX), "C");
    CHECK(setlocale(8, NULL) == NULL);
    CHECK(setlocale(-2, "C") == NULL);
    CHECK_STR(nl_langinfo(0), "");
}

static void test_composites(void) {
    reset();
    CHECK(setlocale(LC_NUMERIC, "POSIX") != NULL);
    CHECK_STR(q(LC_ALL), "C,C,POSIX,C,C,C,C,C");
    CHECK(nl_langinfo(0) == NULL); /* the composite object is in use */
    CHECK_STR(q(LC_NUMERIC), "POSIX");
    CHECK_STR(q(LC_TIME), "C");

    /* seven names without a trailing comma: LC_SYNTAX gets "C" */
    CHECK(setlocale(LC_ALL, "C,POSIX,C,C,C,C,POSIX") != NULL);
    CHECK_STR(q(LC_ALL), "C,POSIX,C,C,C,C,POSIX,C");
    CHECK_STR(q(LC_SYNTAX), "C");
    /* six names fail and change nothing */
    CHECK(setlocale(LC_ALL, "POSIX,POSIX,POSIX,POSIX,POSIX,POSIX") == NULL);
    CHECK_STR(q(LC_ALL), "C,POSIX,C,C,C,C,POSIX,C");
    /* nine names: the first eight count */
    CHECK(setlocale(LC_ALL, "POSIX,C,C,C,C,C,C,POSIX,C") != NULL);
    CHECK_STR(q(LC_ALL), "POSIX,C,C,C,C,C,C,POSIX");
    /* all eight the same: the single name */
    CHECK(setlocale(LC_ALL, "POSIX,POSIX,POSIX,POSIX,POSIX,POSIX,POSIX,POSIX") != NULL);
    CHECK_STR(q(LC_ALL), "POSIX");

    /* one category from a list: only its own element, and exactly eight */
    reset();
    CHECK(setlocale(LC_TIME, ",,,,POSIX,,,C") != NULL);
    CHECK_STR(q(LC_TIME), "POSIX");
    CHECK_STR(q(LC_ALL), "C,C,C,C,POSIX,C,C,C");
    reset();
    CHECK(setlocale(LC_TIME, ",,,,POSIX,,,") == NULL);
    CHECK_STR(q(LC_TIME), "C");
    CHECK(setlocale(LC_ALL, ",,,,POSIX,,,") != NULL);
    CHECK_STR(q(LC_ALL), "C,C,C,C,POSIX,C,C,C");
    reset();
}

static void test_environment(void) {
    reset();
    _putenv("LC_ALL=POSIX");
    CHECK_STR(setlocale(LC_TIME, ""), "POSIX");
    CHECK_STR(q(LC_NUMERIC), "C");
    _putenv("LC_ALL=");
    _putenv("LANG=POSIX");
    _putenv("LC_NUMERIC=C");
    CHECK(setlocale(LC_ALL, "") != NULL);
    CHECK_STR(q(LC_ALL), "POSIX,POSIX,C,POSIX,POSIX,POSIX,POSIX,POSIX");
    _putenv("LANG=");
    _putenv("LC_NUMERIC=");
    CHECK(setlocale(LC_ALL, "") != NULL);
    CHECK_STR(q(LC_ALL), "C");
    reset();
}

static void test_failures(void) {
    static const char *const bad[] = {
        "NOSUCH", "c", "BADMAGIC", "NOINST", "CORRUPT", ".\\NOSUCH.LCL", "NOSUCH.ZEP-850",
    };
    reset();
    CHECK(setlocale(LC_NUMERIC, "POSIX") != NULL);
    for (unsigned i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        CHECK(setlocale(LC_ALL, bad[i]) == NULL);
        CHECK_STR(q(LC_ALL), "C,C,POSIX,C,C,C,C,C");
        CHECK(setlocale(LC_TIME, bad[i]) == NULL);
        CHECK_STR(q(LC_TIME), "C");
        CHECK_STR(localeconv()->decimal_point, ".");
    }
    /* names too long for a file slot fail cleanly */
    char name[400];
    memset(name, 'x', sizeof name - 1);
    name[sizeof name - 1] = 0;
    CHECK(setlocale(LC_ALL, name) == NULL);
    CHECK_STR(q(LC_ALL), "C,C,POSIX,C,C,C,C,C");
    name[258] = '.';
    CHECK(setlocale(LC_MONETARY, name) == NULL);
    CHECK_STR(q(LC_MONETARY), "C");
    reset();
}

static void test_module(void) {
    reset();
    const char *r = setlocale(LC_ALL, "TESTLOC");
    CHECK(r != NULL);
    CHECK_STR(q(LC_ALL), "TESTLOC");
    CHECK_STR(q(LC_COLLATE), "TESTLOC");
    CHECK_STR(localeconv()->decimal_point, ",");
    CHECK_STR(localeconv()->currency_symbol, "T$");
    CHECK_STR(nl_langinfo(DAY_2), "Montag");
    CHECK_STR(nl_langinfo(RADIXCHAR), ",");
    CHECK_STR(nl_langinfo(CRNCYSTR), "T$");
    CHECK_STR(nl_langinfo(YESEXPR), "^[jJ]");
    CHECK(strcoll("a", "b") > 0); /* the module's own comparison */
    CHECK_EQ((long)strxfrm(NULL, "?", 0), 1001);
    CHECK_EQ(MB_CUR_MAX, 1);
    CHECK_STR(_tzname[0], "TST");
    CHECK_EQ(_timezone, -3600);

    /* back to C and again: the module is reused */
    reset();
    CHECK(strcoll("a", "b") < 0);
    CHECK_EQ(MB_CUR_MAX, 2);
    for (int i = 0; i < 100; ++i) {
        CHECK(setlocale(LC_ALL, "TESTLOC") != NULL);
        CHECK(setlocale(LC_ALL, "C") != NULL);
    }
    /* one category from the module */
    CHECK(setlocale(LC_NUMERIC, "TESTLOC") != NULL);
    CHECK_STR(localeconv()->decimal_point, ",");
    CHECK_STR(nl_langinfo(RADIXCHAR), ",");
    CHECK_STR(nl_langinfo(DAY_2), "Monday");
    CHECK(strcoll("a", "b") < 0);
    CHECK(setlocale(LC_COLLATE, "TESTLOC") != NULL);
    CHECK(strcoll("a", "b") > 0);
    CHECK_EQ((long)strxfrm(NULL, "?", 0), 1001);  /* LC_COLLATE brings its charmap */
    CHECK_STR(q(LC_ALL), "TESTLOC,C,TESTLOC,C,C,C,C,C");
    /* a failure in one category keeps the others */
    CHECK(setlocale(LC_TIME, "NOSUCH") == NULL);
    CHECK_STR(q(LC_ALL), "TESTLOC,C,TESTLOC,C,C,C,C,C");
    CHECK(strcoll("a", "b") > 0);
    /* a composite list of modules */
    CHECK(setlocale(LC_ALL, "C,TESTLOC,C,TESTLOC,TESTLOC,C,C,C") != NULL);
    CHECK_STR(localeconv()->decimal_point, ".");
    CHECK_STR(localeconv()->currency_symbol, "T$");
    CHECK_STR(nl_langinfo(MON_3), "Marz");
    CHECK_EQ(MB_CUR_MAX, 1);
    CHECK(setlocale(LC_ALL, "C,TESTLOC,C,TESTLOC,NOSUCH,C,C,C") == NULL);
    CHECK_STR(q(LC_ALL), "C,TESTLOC,C,TESTLOC,TESTLOC,C,C,C");
    reset();
    CHECK_STR(localeconv()->currency_symbol, "");
}

static void test_search(void) {
    reset();
    /* no ALTONLY.LCL: the code-page file ALTONLY\ZEP-850.LCL */
    CHECK(setlocale(LC_ALL, "ALTONLY") != NULL);
    CHECK_STR(localeconv()->decimal_point, "!");
    CHECK(setlocale(LC_ALL, "ALTONLY.ZEP-850") != NULL);
    CHECK_STR(q(LC_ALL), "ALTONLY.ZEP-850");
    /* a path */
    CHECK(setlocale(LC_ALL, ".\\TESTLOC") != NULL);
    CHECK_STR(localeconv()->decimal_point, ",");
    reset();
    /* LOCPATH: empty and missing directories are passed over */
    CHECK(setlocale(LC_ALL, "LPONLY") == NULL);
    _putenv("LOCPATH=nowhere;;lp");
    CHECK(setlocale(LC_ALL, "lponly") != NULL);
    CHECK_STR(q(LC_ALL), "lponly");
    CHECK_STR(localeconv()->decimal_point, "!");
    reset();
}

int main(void) {
    _putenv("LOCPATH=");
    test_initial_queries();
    test_composites();
    test_environment();
    test_failures();
    test_module();
    test_search();
    return TEST_DONE();
}
