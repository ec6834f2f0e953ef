/* remove and rename over memory files and open files; _fstat; _access and
 * _utime against the host's sharing and read-only rules. */
#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include "harness.h"
#include "os_fixture.h"

static void put(const char *name, const char *mode, const char *text) {
    FILE *f = fopen(name, mode);
    CHECK(f != 0);
    if (!f) return;
    fputs(text, f);
    fclose(f);
}

static int read_back(const char *name, char *buf, int n) {
    FILE *f = fopen(name, "r");
    if (!f) return -1;
    int got = (int)fread(buf, 1, (size_t)n - 1, f);
    buf[got] = 0;
    fclose(f);
    return got;
}

static void test_memory_names(void) {
    char buf[64];
    put("memA", "w, type=memory", "alpha");
    put("memB", "w, type=memory", "beta");
    FILE *open_a = fopen("memA", "r");
    CHECK(open_a != 0);
    errno = 0;
    CHECK_EQ(remove("memA"), -1);                 /* open: errno 9, the file stays */
    CHECK_EQ(errno, 9);
    errno = 0;
    CHECK_EQ(rename("memA", "memC"), 1);
    CHECK_EQ(errno, 9);
    fclose(open_a);
    errno = 0;
    CHECK_EQ(rename("memA", "memB"), 1);          /* the target is a memory file */
    CHECK_EQ(errno, 16);
    CHECK_EQ(rename("memA", "memC"), 0);
    CHECK_EQ(read_back("memC", buf, sizeof buf), 5);
    CHECK_STR(buf, "alpha");
    CHECK_EQ(fx_sh("! test -e memC && ! test -e memA"), 0);   /* nothing on disk */
    errno = 0;
    CHECK(fopen("memA", "r, type=memory") == 0);  /* the old name is gone */
    CHECK_EQ(errno, 10);
    CHECK_EQ(remove("memC"), 0);
    CHECK_EQ(remove("memB"), 0);
    errno = 0;
    CHECK(fopen("memC", "r, type=memory") == 0);
    CHECK_EQ(errno, 10);
    /* A memory file hides a disk file of the same name from remove. */
    fx_file("both", "disk");
    put("both", "w, type=memory", "memory");
    CHECK_EQ(remove("both"), 0);
    CHECK_EQ(fx_sh("test \"$(cat both)\" = disk"), 0);
    CHECK_EQ(remove("both"), 0);
    CHECK_EQ(fx_sh("! test -e both"), 0);
}

static void test_open_disk_files(void) {
    char buf[64];
    put("open.txt", "w", "kept");
    FILE *f = fopen("open.txt", "r");
    CHECK(f != 0);
    errno = 0;
    CHECK_EQ(remove("open.txt"), -1);             /* an open file: errno 9 */
    CHECK_EQ(errno, 9);
    errno = 0;
    CHECK_EQ(rename("open.txt", "moved.txt"), 1);
    CHECK_EQ(errno, 9);
    /* Open (deny write): no one else may write it. */
    errno = 0;
    CHECK_EQ(_access("open.txt", 2), -1);
    CHECK_EQ(errno, 24);
    CHECK_EQ(_access("open.txt", 4), 0);
    struct utimbuf t = {0, 1400000000L};
    errno = 0;
    CHECK_EQ(_utime("open.txt", &t), -1);
    CHECK_EQ(errno, 24);

    struct stat s;
    CHECK_EQ(_fstat(_fileno(f), &s), 0);          /* a disk file */
    CHECK_EQ(s.st_mode, 0x8180);
    CHECK_EQ(s.st_size, 4);
    CHECK_EQ(s.st_nlink, 1);
    CHECK_EQ(s.st_dev, 0);
    struct stat by_name;
    CHECK_EQ(_stat("open.txt", &by_name), 0);
    CHECK_EQ(s.st_mtime, by_name.st_mtime);
    fclose(f);

    CHECK_EQ(_utime("open.txt", &t), 0);
    CHECK_EQ(_stat("open.txt", &s), 0);
    CHECK_EQ(s.st_mtime, 1400000000L);
    CHECK_EQ(read_back("open.txt", buf, sizeof buf), 4);
    CHECK_EQ(rename("open.txt", "moved.txt"), 0);
    CHECK_EQ(remove("moved.txt"), 0);

    /* Read-only: writing refused through the host itself, reading not. */
    put("ro.txt", "w", "ro");
    CHECK_EQ(_chmod("ro.txt", 256), 0);
    errno = 0;
    CHECK(fopen("ro.txt", "a") == 0);
    CHECK(fopen("ro.txt", "r+") == 0);
    FILE *r = fopen("ro.txt", "r");
    CHECK(r != 0);
    if (r) {
        CHECK_EQ(_fstat(_fileno(r), &s), 0);
        CHECK_EQ(s.st_mode, 0x8100);
        fclose(r);
    }
    CHECK_EQ(_chmod("ro.txt", 384), 0);
    CHECK_EQ(remove("ro.txt"), 0);
}

static void test_fstat_devices(void) {
    struct stat s;
    FILE *dev = fopen("/dev/null", "w");
    CHECK(dev != 0);
    if (dev) {
        CHECK_EQ(_fstat(_fileno(dev), &s), 0);
        CHECK_EQ(s.st_mode & 0xF000, 0x2000);     /* a character device */
        CHECK_EQ(s.st_mode & 0x0180, 0x0100);     /* shared for reading only: deny write */
        fclose(dev);
    }
    errno = 0;
    CHECK_EQ(_fstat(-1, &s), -1);
    CHECK_EQ(errno, 43);
    errno = 0;
    CHECK_EQ(_fstat(999, &s), -1);
    CHECK_EQ(errno, 43);
}

/* The creation mask applies when the handle layer creates a file; names of
 * 260 characters and more are refused without touching anything. */
static void test_mask_and_long_names(void) {
    struct stat s;
    CHECK_EQ(_umask(128), 0);                      /* no writing for new files */
    int h = _open("masked.txt", O_CREAT | O_WRONLY, 384);
    CHECK(h >= 0);
    if (h >= 0) {
        CHECK_EQ(_write(h, "x", 1), 1);            /* the creating handle writes */
        _close(h);
    }
    CHECK_EQ(_stat("masked.txt", &s), 0);
    CHECK_EQ(s.st_mode, 0x8100);
    CHECK_EQ(_umask(384), 128);
    CHECK_EQ(_chmod("masked.txt", 384), 0);
    CHECK_EQ(remove("masked.txt"), 0);

    static char longname[300];
    memset(longname, 'n', 260);
    longname[260] = 0;
    static const struct { int which, err; } cases[] = {{0, 23}, {1, 24}, {2, 23}, {3, 23}, {4, 23}, {5, 23}};
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        errno = 0;
        int r = 0;
        switch (cases[i].which) {
        case 0: r = _stat(longname, &s); break;
        case 1: r = _mkdir(longname); break;
        case 2: r = remove(longname); break;
        case 3: r = rename(longname, "x") ? -1 : 0; break;
        case 4: r = _access(longname, 0); break;
        case 5: r = _chdir(longname); break;
        }
        CHECK_EQ(r, -1);
        CHECK_EQ(errno, cases[i].err);
    }
}

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "pipe") == 0) {
        /* Standard input is a pipe here. */
        struct stat s;
        errno = 0;
        return _fstat(0, &s) == -1 && errno == 43 ? 0 : 1;
    }
    char self[260];
    _fullpath(self, argv[0], sizeof self);
    fx_enter("names_open");
    test_memory_names();
    test_open_disk_files();
    test_fstat_devices();
    test_mask_and_long_names();
    /* The program's Linux name: drive C is the root. */
    for (char *p = self; *p; ++p)
        if (*p == '\\') *p = '/';
    char cmd[400] = "echo x | '";
    strcat(cmd, self + 2);
    strcat(cmd, "' pipe");
    CHECK_EQ(fx_sh(cmd), 0);                      /* _fstat on a pipe: errno 43 */
    fx_leave();
    return TEST_DONE();
}
