/* Searching along a path variable: _searchenv, and the host's DosSearchPath
 * and DosFindFirst that it stands on. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "os_fixture.h"

/* Also creates here.txt and the directories one and two that test_host_search uses, so it has to
   run first. */
static void test_searchenv(void) {
    char cwd[260], want[300], result[260];
    _getcwd(cwd, sizeof cwd);
    /* both.txt is in both directories to show the search order; only2.txt can be found only
       through the second. */
    fx_sh("mkdir -p one two && : > here.txt && : > two/only2.txt && : > one/both.txt && : > two/both.txt");
    /* In the current directory: the full name, the variable unread. */
    _searchenv("here.txt", "ZEP_NO_SUCH_VARIABLE", result);
    strcpy(want, cwd);
    strcat(want, "\\here.txt");
    CHECK_STR(result, want);
    /* Along the variable: a backslash after the first element, none after
     * the second's "/"; an empty element is passed over. */
    static char var[600];
    strcpy(var, "ZEP_SEARCH=");
    strcat(var, cwd);
    strcat(var, "\\one;;");
    strcat(var, cwd);
    strcat(var, "\\two/");
    _putenv(var);
    _searchenv("only2.txt", "ZEP_SEARCH", result);
    /* The element's own "/" is kept as written and not turned into a backslash. */
    strcpy(want, cwd);
    strcat(want, "\\two/only2.txt");
    CHECK_STR(result, want);
    _searchenv("BOTH.TXT", "ZEP_SEARCH", result);    /* the first element wins */
    strcpy(want, cwd);
    /* The file on disk is both.txt: the lookup ignores case, and the result keeps the spelling
       that was asked for. */
    strcat(want, "\\one\\BOTH.TXT");
    CHECK_STR(result, want);
    /* Old contents show that a failed search empties the buffer and does not merely leave it
       alone. */
    strcpy(result, "junk");
    _searchenv("none.txt", "ZEP_SEARCH", result);
    CHECK_STR(result, "");
    strcpy(result, "junk");
    _searchenv("none.txt", "ZEP_NO_SUCH_VARIABLE", result);
    CHECK_STR(result, "");
    _searchenv("one", "ZEP_SEARCH", result);         /* a directory is not a file */
    CHECK_STR(result, "");
}

static void test_host_search(void) {
    char buf[260];
    CHECK_EQ(DosSearchPath(SEARCH_CUR_DIRECTORY, "", "HERE.TXT", buf, sizeof buf), 0);
    CHECK_EQ(DosSearchPath(SEARCH_PATH, "/nowhere:one;two", "only2.txt", buf, sizeof buf), 0);  /* ":" lists too */
    CHECK_EQ(DosSearchPath(SEARCH_PATH, "one", "only2.txt", buf, sizeof buf), ERROR_FILE_NOT_FOUND);
    /* Five bytes cannot hold even the eight characters of the name. */
    CHECK_EQ(DosSearchPath(SEARCH_CUR_DIRECTORY, "", "here.txt", buf, 5), ERROR_BUFFER_OVERFLOW);

    /* Together with only2.txt and both.txt, two now holds five files and one directory. Hence 5
       for "*.*" with files only, and 5 + 1 + 2 = 8 for "*" once directories and the two dot
       entries count. */
    fx_sh(": > two/a1.c && : > two/a2.c && : > two/b1.h && mkdir two/sub.c");
    static const struct { const char *pattern; uint32_t attr; int count; } cases[] = {
        {"two\\*.c", FILE_NORMAL, 2},                 /* sub.c is a directory */
        {"two\\*.C", FILE_DIRECTORY, 3},
        {"two/a?.*", FILE_NORMAL, 2},
        {"two\\*.*", FILE_NORMAL, 5},
        {"two\\*", FILE_DIRECTORY, 8},                /* with "." and ".." */
        {"two\\b1.h", FILE_NORMAL, 1},
    };
    FILEFINDBUF3 found[4];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        HDIR h = HDIR_CREATE;
        uint32_t n = 1;
        int total = 0;
        uint32_t rc = DosFindFirst(cases[i].pattern, &h, cases[i].attr, found, sizeof found, &n, FIL_STANDARD);
        while (rc == 0) {
            total += (int)n;
            /* n is the number wanted on the way in and the number delivered on the way out, so it
               is set again before each call. Asking for one and then three also tests resuming:
               eight matches can arrive as 1, 3, 3 and 1. */
            n = 3;
            rc = DosFindNext(h, found, sizeof found, &n);
        }
        CHECK_EQ(rc, ERROR_NO_MORE_FILES);
        CHECK_EQ(total, cases[i].count);
        CHECK_EQ(DosFindClose(h), 0);
    }
    HDIR h = HDIR_SYSTEM;
    uint32_t n = 1;
    CHECK_EQ(DosFindFirst("two\\zz*", &h, 0, found, sizeof found, &n, FIL_STANDARD), ERROR_NO_MORE_FILES);
    CHECK_EQ(DosFindFirst("nodir\\*", &h, 0, found, sizeof found, &n, FIL_STANDARD), ERROR_PATH_NOT_FOUND);
    /* The failed searches above shared n, so the request is restored. */
    n = 1;
    CHECK_EQ(DosFindFirst("two\\b1.h", &h, 0, found, sizeof found, &n, FIL_STANDARD), 0);
    /* The length leaves out the terminating null. */
    CHECK_EQ(found[0].cchName, 4);
    CHECK_STR(found[0].achName, "b1.h");
    /* A plain file is found with an attribute mask of 0 and is reported as archived. */
    CHECK_EQ(found[0].attrFile, FILE_ARCHIVED);
    CHECK_EQ(DosFindClose(h), 0);
    /* The first close ended the handle, so a second one is refused. */
    CHECK_EQ(DosFindClose(h), ERROR_INVALID_HANDLE);
}

int main(void) {
    fx_enter("searchenv");
    test_searchenv();
    test_host_search();
    fx_leave();
    return TEST_DONE();
}
