/* Path-name composition: _makepath, _splitpath, _fullpath. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "os_fixture.h"

static void test_makepath(void) {
    static const struct { const char *drive, *dir, *name, *ext, *want; } cases[] = {
        {"c", "\\tmp", "a", "txt", "c:\\tmp\\a.txt"},
        {"c:", "\\tmp\\", "a", ".txt", "c:\\tmp\\a.txt"},     /* separator and dot not doubled */
        {"", "dir/", "name", "", "dir/name"},                 /* "/" ends a directory too */
        {0, 0, "name", "c", "name.c"},
        {"d", 0, 0, 0, "d:"},
        {0, 0, 0, 0, ""},
    };
    char out[260];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        _makepath(out, cases[i].drive, cases[i].dir, cases[i].name, cases[i].ext);
        CHECK_STR(out, cases[i].want);
    }
}

static void test_splitpath(void) {
    static const struct { const char *path, *drive, *dir, *name, *ext; } cases[] = {
        {"c:\\tmp\\a.txt", "c:", "\\tmp\\", "a", ".txt"},
        {"a.b/c.d.e", "", "a.b/", "c.d", ".e"},               /* a dot in a directory is not the extension */
        {"name", "", "", "name", ""},
        {"x:", "x:", "", "", ""},
        {"\\dir.x\\", "", "\\dir.x\\", "", ""},
        {".profile", "", "", "", ".profile"},
        {"d:rel\\f.", "d:", "rel\\", "f", "."},
    };
    char drive[8], dir[260], name[260], ext[260];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        _splitpath(cases[i].path, drive, dir, name, ext);
        CHECK_STR(drive, cases[i].drive);
        CHECK_STR(dir, cases[i].dir);
        CHECK_STR(name, cases[i].name);
        CHECK_STR(ext, cases[i].ext);
    }
    /* Null outputs are skipped; the round trip gives the path back. */
    _splitpath("c:\\tmp\\a.txt", 0, dir, 0, 0);
    CHECK_STR(dir, "\\tmp\\");
    char path[260];
    _splitpath("c:\\tmp\\a.txt", drive, dir, name, ext);
    _makepath(path, drive, dir, name, ext);
    CHECK_STR(path, "c:\\tmp\\a.txt");
}

static void test_fullpath(void) {
    char cwd[260], want[300], out[260];
    CHECK(_getcwd(cwd, sizeof cwd) != 0);
    fx_sh("mkdir -p sub");
    /* A relative directory with a final "/" or "\": absolute, without it. */
    strcpy(want, cwd);
    strcat(want, "\\sub");
    CHECK_STR(_fullpath(out, "sub/", sizeof out), want);
    CHECK_STR(_fullpath(out, "sub\\", sizeof out), want);
    CHECK_STR(_fullpath(out, "./sub/../sub/x/..", sizeof out), want);
    /* A bare drive is its current directory; null means "."; forward
     * slashes come back as backslashes. */
    CHECK_STR(_fullpath(out, "C:", sizeof out), cwd);
    CHECK_STR(_fullpath(out, 0, sizeof out), cwd);
    CHECK_STR(_fullpath(out, "c:/usr/lib/", sizeof out), "C:\\usr\\lib");
    CHECK_STR(_fullpath(out, "\\", sizeof out), "C:\\");
    CHECK_STR(_fullpath(out, "C:\\", sizeof out), "C:\\");
    /* A new buffer of 260 bytes when none is given. */
    char *p = _fullpath(0, "sub", 0);
    CHECK_STR(p, want);
    CHECK(p && _msize(p) >= 260);
    free(p);
    /* Too small a buffer, and a path of 260 characters: errno 2. */
    errno = 0;
    CHECK(_fullpath(out, "sub", 4) == 0);
    CHECK_EQ(errno, 2);
    char longp[300];
    memset(longp, 'a', 260);
    longp[260] = 0;
    errno = 0;
    CHECK(_fullpath(out, longp, sizeof out) == 0);
    CHECK_EQ(errno, 2);
    longp[259] = 0;                       /* 259 characters: the host answers */
    errno = 0;
    CHECK(_fullpath(out, longp, sizeof out) == 0);
    CHECK_EQ(errno, 60);
    /* A character the host refuses. */
    errno = 0;
    CHECK(_fullpath(out, "a|b", sizeof out) == 0);
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, 123);
}

/* A path longer than the host allows: every part fits the _MAX_ size of its
 * buffer, here each placed just before an inaccessible page. */
static void test_long_parts(void) {
    void *pa;
    CHECK_EQ(DosAllocMem(&pa, 2 * ZH_PAGE_SIZE, PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosSetMem(pa, ZH_PAGE_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    char *page_end = (char *)pa + ZH_PAGE_SIZE;
    static char path[1000];
    char *p = path;
    p += sprintf(p, "c:\\");
    memset(p, 'd', 300), p += 300;
    *p++ = '\\';
    memset(p, 'n', 300), p += 300;
    *p++ = '.';
    memset(p, 'e', 300), p[300] = 0;
    static const struct { int which, size; char first, last; } parts[] = {
        {0, _MAX_DRIVE, 'c', ':'}, {1, _MAX_DIR, '\\', 'd'}, {2, _MAX_FNAME, 'n', 'n'}, {3, _MAX_EXT, '.', 'e'},
    };
    char saved[4][260];
    for (unsigned i = 0; i < sizeof parts / sizeof parts[0]; ++i) {
        char *out = page_end - parts[i].size;
        int w = parts[i].which;
        _splitpath(path, w == 0 ? out : 0, w == 1 ? out : 0, w == 2 ? out : 0, w == 3 ? out : 0);
        CHECK_EQ(strlen(out), (size_t)parts[i].size - 1);
        CHECK(out[0] == parts[i].first && out[parts[i].size - 2] == parts[i].last);
        strcpy(saved[w], out);
    }
    /* _makepath keeps to a _MAX_PATH result. */
    char *result = page_end - _MAX_PATH;
    _makepath(result, saved[0], saved[1], saved[2], saved[3]);
    CHECK_EQ(strlen(result), (size_t)_MAX_PATH - 1);
    CHECK(strncmp(result, "c:\\ddd", 6) == 0);
    CHECK_EQ(DosFreeMem(pa), 0);
}

int main(void) {
    fx_enter("pathnames");
    test_makepath();
    test_splitpath();
    test_long_parts();
    test_fullpath();
    fx_leave();
    return TEST_DONE();
}
