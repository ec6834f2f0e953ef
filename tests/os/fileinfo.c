/* File status and names: _stat, _access, _chmod, _umask, _utime, remove,
 * _unlink, rename (disk files), with drive D mapped to /tmp. */
// zeptest: name=files env=ZEPHOST_DRIVES=D=/tmp
#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include <time.h>
#include "harness.h"
#include "os_fixture.h"

static void test_stat(void) {
    struct stat s;
    fx_file("data.txt", "hello");
    fx_file("X.EXE", "");
    fx_file("tool.cmd", "");
    fx_file("a.com", "");
    fx_sh("mkdir dir; chmod a-w X.EXE");
    CHECK_EQ(_stat("data.txt", &s), 0);
    CHECK_EQ(s.st_mode, 0x8180);
    CHECK_EQ(s.st_size, 5);
    CHECK_EQ(s.st_nlink, 1);
    CHECK_EQ(s.st_dev, 2);                       /* the current drive, C */
    CHECK_EQ(s.st_rdev, 2);
    CHECK(s.st_mtime > 1000000000L);
    CHECK(s.st_atime >= s.st_mtime - 2);
    CHECK_EQ(_stat("x.exe", &s), 0);             /* read-only, executable by name */
    CHECK_EQ(s.st_mode, 0x8140);
    CHECK_EQ(_stat("TOOL.CMD", &s), 0);
    CHECK_EQ(s.st_mode, 0x81C0);
    CHECK_EQ(_stat("a.com", &s), 0);             /* 5 characters with ".com" */
    CHECK_EQ(s.st_mode, 0x81C0);
    CHECK_EQ(_stat("dir", &s), 0);
    CHECK_EQ(s.st_mode, 0x41C0);
    CHECK_EQ(_stat("d:\\", &s), 0);              /* the device is the drive of the name */
    CHECK_EQ(s.st_dev, 3);
    errno = 0;
    CHECK_EQ(_stat("missing", &s), -1);
    CHECK_EQ(errno, 23);
    errno = 0;
    CHECK_EQ(_stat("no\\such\\file", &s), -1);
    CHECK_EQ(errno, 23);
}

static void test_access_chmod(void) {
    static const struct { const char *name; int mode, result, err; } cases[] = {
        {"data.txt", 0, 0, 0}, {"data.txt", 2, 0, 0}, {"data.txt", 4, 0, 0}, {"data.txt", 6, 0, 0},
        {"x.exe", 4, 0, 0}, {"x.exe", 2, -1, 24}, {"x.exe", 6, -1, 24},
        {"dir", 0, 0, 0}, {"missing", 0, -1, 23}, {"missing", 4, -1, 23},
        {"data.txt", 1, -1, 36}, {"data.txt", 3, -1, 36},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        errno = 0;
        CHECK_EQ(_access(cases[i].name, cases[i].mode), cases[i].result);
        if (cases[i].result) CHECK_EQ(errno, cases[i].err);
    }
    struct stat before, after;
    CHECK_EQ(_stat("data.txt", &before), 0);
    CHECK_EQ(_chmod("data.txt", 256), 0);        /* read-only */
    CHECK_EQ(_access("data.txt", 2), -1);
    CHECK_EQ(_stat("data.txt", &after), 0);
    CHECK_EQ(after.st_mode, 0x8100);
    CHECK_EQ(after.st_mtime, before.st_mtime);   /* the time stamps stay */
    errno = 0;
    CHECK_EQ(remove("data.txt"), -1);            /* the host refuses, also for root */
    CHECK_EQ(errno, 24);
    CHECK_EQ(_chmod("data.txt", 384), 0);
    CHECK_EQ(_access("data.txt", 2), 0);
    CHECK_EQ(_chmod("data.txt", 128), 0);        /* writable */
    errno = 0;
    CHECK_EQ(_chmod("data.txt", 0x1FF), -1);
    CHECK_EQ(errno, 36);
    errno = 0;
    CHECK_EQ(_chmod("missing", 256), -1);
    CHECK_EQ(errno, 23);

    CHECK_EQ(_umask(256), 0);                     /* the mask starts at 0 */
    CHECK_EQ(_umask(384), 256);
    CHECK_EQ(_umask(128), 384);
    errno = 0;
    CHECK_EQ(_umask(7), -1);
    CHECK_EQ(errno, 36);
    CHECK_EQ(_umask(128), 128);
}

static void test_utime(void) {
    struct stat s;
    struct utimbuf t = {0, 1500000000L};         /* an even number of seconds */
    CHECK_EQ(_utime("data.txt", &t), 0);
    CHECK_EQ(_stat("data.txt", &s), 0);
    CHECK_EQ(s.st_mtime, 1500000000L);
    t.modtime = 1500000001L;                      /* two-second units */
    CHECK_EQ(_utime("data.txt", &t), 0);
    CHECK_EQ(_stat("data.txt", &s), 0);
    CHECK_EQ(s.st_mtime, 1500000000L);
    CHECK_EQ(_utime("data.txt", 0), 0);          /* now, as time() sees it */
    CHECK_EQ(_stat("data.txt", &s), 0);
    long now = (long)time(0);
    CHECK(s.st_mtime >= now - 3 && s.st_mtime <= now);
    errno = 0;
    CHECK_EQ(_utime("missing", 0), -1);
    CHECK_EQ(errno, 23);
    errno = 0;
    CHECK_EQ(_utime("x.exe", 0), -1);            /* read-only: no opening for writing */
    CHECK_EQ(errno, 24);
}

static void test_remove_rename(void) {
    fx_file("old.txt", "old");
    fx_file("new.txt", "new");
    errno = 0;
    CHECK_EQ(rename("old.txt", "NEW.TXT"), 1);   /* never over an existing file */
    CHECK_EQ(errno, 24);
    CHECK_EQ(fx_sh("test \"$(cat old.txt)\" = old && test \"$(cat new.txt)\" = new"), 0);
    errno = 0;
    CHECK_EQ(rename("old.txt", "D:\\old.txt"), 1);
    CHECK_EQ(errno, 44);
    CHECK_EQ(fx_sh("test -f old.txt && ! test -e /tmp/old.txt"), 0);
    errno = 0;
    CHECK_EQ(rename("gone.txt", "other.txt"), 1);
    CHECK_EQ(errno, 23);
    errno = 0;
    CHECK_EQ(rename("old.txt", "bad?name"), 1);
    CHECK_EQ(errno, 4);
    errno = 0;
    CHECK_EQ(rename("", "x"), 1);
    CHECK_EQ(errno, 23);
    CHECK_EQ(rename("OLD.TXT", "dir\\moved.txt"), 0);
    CHECK_EQ(fx_sh("test \"$(cat dir/moved.txt)\" = old && ! test -e old.txt"), 0);
    CHECK_EQ(rename("dir", "dir2"), 0);          /* directories move too */

    CHECK_EQ(remove("dir2\\MOVED.TXT"), 0);
    errno = 0;
    CHECK_EQ(remove("dir2\\moved.txt"), -1);
    CHECK_EQ(errno, 23);
    errno = 0;
    CHECK_EQ(_unlink("dir2"), -1);               /* a directory is not a file */
    CHECK_EQ(errno, 24);
    errno = 0;
    CHECK_EQ(remove(0), -1);
    CHECK_EQ(errno, 23);
    errno = 0;
    CHECK_EQ(remove("a*b"), -1);
    CHECK_EQ(errno, 4);
    CHECK_EQ(_unlink("new.txt"), 0);
    CHECK_EQ(fx_sh("! test -e new.txt"), 0);
}

/* The host keeps directory listings for the case-insensitive match: a name
 * made after a listing was taken is found all the same. */
static void test_listing_changes(void) {
    struct stat s;
    fx_sh("mkdir listing && : > listing/First");
    DosSleep(60);                                 /* the listing is kept from now on */
    CHECK_EQ(_stat("listing\\FIRST", &s), 0);
    CHECK_EQ(_stat("listing\\SECOND", &s), -1);
    for (int round = 0; round < 20; ++round) {
        const char *name = "listing\\SECOND";
        CHECK_EQ(fx_sh(": > listing/Second"), 0);
        CHECK_EQ(_stat(name, &s), 0);             /* made just now: found */
        CHECK_EQ(fx_sh("rm listing/Second"), 0);
        CHECK_EQ(_stat(name, &s), -1);            /* removed just now: gone */
    }
    CHECK_EQ(fx_sh("rm -r listing"), 0);
}

int main(void) {
    fx_enter("fileinfo");
    test_listing_changes();
    test_stat();
    test_access_chmod();
    test_utime();
    test_remove_rename();
    fx_leave();
    return TEST_DONE();
}
