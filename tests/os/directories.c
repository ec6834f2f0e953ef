/* Directories and drives: _mkdir, _rmdir, _chdir, _getcwd, _getdcwd,
 * _getdrive, _chdrive, with drive D mapped to /tmp. */
// zeptest: name=drives env=ZEPHOST_DRIVES=D=/tmp
#include <direct.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "os_fixture.h"

static void test_make_remove(void) {
    CHECK_EQ(_mkdir("one"), 0);
    CHECK_EQ(_mkdir("one\\two"), 0);
    errno = 0;
    CHECK_EQ(_mkdir("one"), -1);                     /* exists */
    CHECK_EQ(errno, 24);
    errno = 0;
    CHECK_EQ(_mkdir("none\\two"), -1);               /* missing path */
    CHECK_EQ(errno, 23);
    errno = 0;
    CHECK_EQ(_mkdir("bad|name"), -1);
    CHECK_EQ(errno, 24);
    errno = 0;
    CHECK_EQ(_rmdir("ONE"), -1);                      /* not empty (any case) */
    CHECK_EQ(errno, 24);
    CHECK_EQ(_rmdir("One\\TWO"), 0);
    CHECK_EQ(_rmdir("one"), 0);
    errno = 0;
    CHECK_EQ(_rmdir("one"), -1);
    CHECK_EQ(errno, 24);                              /* gone: 2 from the host, "any other" */
    errno = 0;
    CHECK_EQ(_rmdir("none\\two"), -1);
    CHECK_EQ(errno, 23);
}

static void test_current(void) {
    char start[260], here[260];
    CHECK(_getcwd(start, sizeof start) != 0);
    CHECK(start[0] == 'C' && start[1] == ':' && start[2] == '\\');
    CHECK(strchr(start, '/') == 0);
    CHECK_EQ(_getdrive(), 3);
    CHECK_EQ(_mkdir("Deep"), 0);
    CHECK_EQ(_chdir("deep"), 0);                      /* case-insensitive lookup */
    CHECK(_getcwd(here, sizeof here) != 0);
    CHECK(strncmp(here, start, strlen(start)) == 0);
    CHECK_STR(here + strlen(start), "\\Deep");
    errno = 0;
    CHECK_EQ(_rmdir("..\\deep"), -1);                 /* the current directory stays */
    CHECK_EQ(errno, 24);
    CHECK_EQ(_chdir(".."), 0);
    errno = 0;
    CHECK_EQ(_chdir("missing"), -1);
    CHECK_EQ(errno, 23);
    CHECK_EQ(_rmdir("deep"), 0);

    /* A new buffer exactly large enough; a size too small for "X:\". */
    char *p = _getcwd(0, 0);
    CHECK_STR(p, start);
    CHECK(p && _msize(p) >= strlen(start) + 1);
    free(p);
    p = _getcwd(0, 400);
    CHECK(p && _msize(p) >= 400);
    free(p);
    errno = 0;
    CHECK(_getcwd(here, 3) == 0);
    CHECK_EQ(errno, 2);
    errno = 0;
    CHECK(_getcwd(here, (int)strlen(start)) == 0);     /* no room for the terminator */
    CHECK_EQ(errno, 2);
}

static void test_drives(void) {
    char start[260], buf[260];
    CHECK(_getcwd(start, sizeof start) != 0);
    CHECK_STR(_getdcwd(4, buf, sizeof buf), "D:\\");  /* D starts at its root */
    fx_sh("mkdir -p /tmp/zep-drive-test");
    CHECK_EQ(_chdir("D:\\zep-drive-test"), 0);         /* D's directory; C stays current */
    CHECK_EQ(_getdrive(), 3);
    CHECK_STR(_getcwd(buf, sizeof buf), start);
    CHECK_STR(_getdcwd(4, buf, sizeof buf), "D:\\zep-drive-test");
    CHECK_EQ(_chdrive(4), 0);
    CHECK_EQ(_getdrive(), 4);
    CHECK_STR(_getcwd(buf, sizeof buf), "D:\\zep-drive-test");
    CHECK_EQ(_mkdir("inner"), 0);                      /* relative to D's directory */
    CHECK_EQ(fx_sh("test -d /tmp/zep-drive-test/inner"), 0);
    CHECK_STR(_getdcwd(3, buf, sizeof buf), start);    /* C kept its directory */
    CHECK_EQ(_rmdir("D:inner"), 0);
    CHECK_EQ(_chdrive(3), 0);
    CHECK_STR(_getcwd(buf, sizeof buf), start);
    errno = 0;
    CHECK_EQ(_chdrive(17), -1);                        /* Q is not mapped */
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, 15);
    errno = 0;
    CHECK(_getdcwd(17, 0, 0) == 0);
    CHECK_EQ(errno, 60);
    CHECK_EQ(_rmdir("D:\\zep-drive-test"), 0);
}

int main(void) {
    fx_enter("directories");
    test_make_remove();
    test_current();
    test_drives();
    fx_leave();
    return TEST_DONE();
}
