/* The POSIX file functions: a directory listed with opendir/readdir (and
 * again after rewinddir), its errors; getline and getdelim over long lines,
 * a last line without its end and an empty file; fseeko/ftello; mkstemp and
 * mkdtemp making distinct names; ftruncate, fsync and fstat on a handle;
 * realpath of existing and missing names; the _unlocked byte forms. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include "harness.h"

/* Checks file functions against real files in the current directory, through four independent test
   functions that main calls in turn. Each one makes its own names, and on its normal path closes
   its handles and removes what it made, so a later run starts from the same state. write_file
   supplies the known bytes, and count_entries does the directory walks. Where an error code
   matters, errno is cleared just before the call, because a successful call need not reset it. */
static const char kDir[] = "posix_files.dir";

/* Binary mode and an explicit length let "\r\n" and embedded null bytes reach the file unchanged.
   With n of 0 it leaves an empty file. */
static void write_file(const char *name, const char *text, size_t n)
{
    FILE *f = fopen(name, "wb");
    CHECK(f != NULL);
    if (!f) return;
    CHECK_EQ(fwrite(text, 1, n, f), n);
    fclose(f);
}

/* Reads from the current position to the end, so a second walk needs rewinddir first. The outputs
   are counts: 1 means the name came up once with the right type, 0 that it was missing or had
   another type, 2 that it was listed twice. */
static int count_entries(DIR *d, int *saw_a, int *saw_sub)
{
    int n = 0;
    struct dirent *e;
    *saw_a = *saw_sub = 0;
    while ((e = readdir(d)) != NULL) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        ++n;
        if (strcmp(e->d_name, "a.txt") == 0) *saw_a += e->d_type == DT_REG;
        if (strcmp(e->d_name, "sub") == 0) *saw_sub += e->d_type == DT_DIR;
    }
    return n;
}

static void directories(void)
{
    char name[64];
    mkdir(kDir, 0755);
    snprintf(name, sizeof name, "%s/a.txt", kDir);
    write_file(name, "x", 1);
    snprintf(name, sizeof name, "%s/b.txt", kDir);
    write_file(name, "y", 1);
    snprintf(name, sizeof name, "%s/sub", kDir);
    mkdir(name, 0755);

    DIR *d = opendir(kDir);
    CHECK(d != NULL);
    if (d) {
        int a, sub;
        /* a.txt, b.txt and sub make 3; b.txt is seen through the count alone. */
        CHECK_EQ(count_entries(d, &a, &sub), 3);
        CHECK_EQ(a, 1);
        CHECK_EQ(sub, 1);
        /* readdir returns NULL both at the end and on an error, and only errno tells the two
           apart. */
        errno = 0;
        CHECK(readdir(d) == NULL);               /* stays at the end */
        CHECK_EQ(errno, 0);
        rewinddir(d);
        CHECK_EQ(count_entries(d, &a, &sub), 3);
        CHECK_EQ(closedir(d), 0);
    }
    snprintf(name, sizeof name, "%s/", kDir);    /* a trailing separator */
    d = opendir(name);
    CHECK(d != NULL);
    if (d) closedir(d);
    snprintf(name, sizeof name, "%s/sub", kDir);
    d = opendir(name);                           /* an empty directory */
    CHECK(d != NULL);
    if (d) {
        int a, sub;
        CHECK_EQ(count_entries(d, &a, &sub), 0);
        closedir(d);
    }

    /* The second path spells out the value of kDir and must change along with it. It names a
       regular file, so the error differs from that of a missing name. */
    static const struct { const char *name; int err; } bad[] = {
        {"posix_files.none", ENOENT}, {"posix_files.dir/a.txt", ENOTDIR}, {"", ENOENT},
    };
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        errno = 0;
        CHECK(opendir(bad[i].name) == NULL);
        CHECK_EQ(errno, bad[i].err);
    }
    errno = 0;
    CHECK_EQ(closedir(NULL), -1);
    CHECK_EQ(errno, EBADF);

    /* rmdir takes only an empty directory, so the contents go first and the last check also shows
       that nothing else was left inside. */
    snprintf(name, sizeof name, "%s/a.txt", kDir);
    unlink(name);
    snprintf(name, sizeof name, "%s/b.txt", kDir);
    unlink(name);
    snprintf(name, sizeof name, "%s/sub", kDir);
    rmdir(name);
    CHECK_EQ(rmdir(kDir), 0);
}

static void lines(void)
{
    static char text[3000];
    size_t n = 0;
    /* Each length leaves out the literal's terminator; the pieces add up to 6 + 1000 + 1 + 1 + 4 +
       4 = 1016 bytes. */
    memcpy(text + n, "short\n", 6), n += 6;
    memset(text + n, 'L', 1000), n += 1000;      /* longer than the first buffer */
    text[n++] = '\n';
    text[n++] = '\n';                            /* an empty line */
    memcpy(text + n, "a\0b\n", 4), n += 4;       /* a null byte inside a line */
    memcpy(text + n, "last", 4), n += 4;         /* no line end */
    write_file("posix_files.txt", text, n);

    FILE *f = fopen("posix_files.txt", "rb");
    CHECK(f != NULL);
    if (!f) return;
    char *line = NULL;
    size_t size = 0;
    /* The line end counts, so 1000 letters give 1001 and the empty line gives 1. The unfinished
       "last" gives 4, and the end is asked for twice to show that -1 repeats. */
    static const long lengths[] = {6, 1001, 1, 4, 4, -1, -1};
    for (size_t i = 0; i < sizeof lengths / sizeof lengths[0]; ++i) {
        /* line and size go from round to round as a pair: getline may move the buffer and updates
           both, so the block is freed once, after the last use. */
        ssize_t got = getline(&line, &size, f);
        CHECK_EQ(got, lengths[i]);
        if (got > 0) CHECK_EQ(line[got], 0);
        /* Strictly greater, because the terminator needs a byte beyond the returned length. */
        if (got > 0) CHECK(size > (size_t)got);
    }
    CHECK(feof(f));
    rewind(f);
    CHECK_EQ(getline(&line, &size, f), 6);
    CHECK_STR(line, "short\n");
    /* After "short\n" the next byte is already an 'L', so the delimiter alone comes back, with
       length 1. */
    CHECK_EQ(getdelim(&line, &size, 'L', f), 1);
    CHECK_STR(line, "L");
    /* Four bytes before the end is the start of "last", offset 1012 of 1016. */
    CHECK_EQ(fseeko(f, -4, SEEK_END), 0);
    CHECK_EQ(ftello(f), (off_t)n - 4);
    /* No null byte follows here, so the end of the file finishes the read. Comparing 5 bytes takes
       in the terminator. */
    CHECK_EQ(getdelim(&line, &size, 0, f), 4);
    CHECK(memcmp(line, "last", 5) == 0);
    free(line);

    /* a caller's buffer is grown with realloc, a null one made */
    rewind(f);
    /* "short\n" needs 7 bytes with its terminator, so 4 forces growth. The buffer has to come from
       malloc, since getline may pass it to realloc. */
    size = 4;
    line = malloc(size);
    CHECK_EQ(getline(&line, &size, f), 6);
    CHECK(size >= 7);
    free(line);
    errno = 0;
    CHECK_EQ(getline(NULL, &size, f), -1);
    CHECK_EQ(errno, EINVAL);
    fclose(f);

    write_file("posix_files.txt", "", 0);
    f = fopen("posix_files.txt", "r");
    line = NULL;
    size = 0;
    /* A buffer may have been allocated even though nothing was read, so line is freed after the -1
       as well. */
    CHECK_EQ(getline(&line, &size, f), -1);
    CHECK(feof(f));
    free(line);
    fclose(f);

    /* text mode: the line end comes back as "\n" */
    write_file("posix_files.txt", "one\r\ntwo\r\n", 10);
    f = fopen("posix_files.txt", "r");
    line = NULL;
    size = 0;
    CHECK_EQ(getline(&line, &size, f), 4);
    CHECK_STR(line, "one\n");
    /* The _unlocked forms take no lock themselves; the caller holds the stream's lock around them. */
    flockfile(f);
    CHECK_EQ(getc_unlocked(f), 't');
    funlockfile(f);
    free(line);
    fclose(f);

    f = fopen("posix_files.txt", "wb");
    flockfile(f);
    CHECK_EQ(putc_unlocked('Z', f), 'Z');
    /* The value is cut to an unsigned char, so 0x1FF is written and returned as 0xFF, which stays
       distinct from EOF. */
    CHECK_EQ(putc_unlocked(0x1FF, f), 0xFF);
    funlockfile(f);
    fclose(f);
    f = fopen("posix_files.txt", "rb");
    CHECK_EQ(getc(f), 'Z');
    CHECK_EQ(getc(f), 0xFF);
    fclose(f);
    unlink("posix_files.txt");
}

static void temporaries(void)
{
    /* Arrays and not pointers to literals, because mkstemp writes the chosen name over the X
       characters in place. */
    char a[] = "posix_files_XXXXXX", b[] = "posix_files_XXXXXX";
    int fa = mkstemp(a), fb = mkstemp(b);
    CHECK(fa >= 0 && fb >= 0);
    CHECK(strcmp(a, b) != 0);
    CHECK(strncmp(a, "posix_files_", 12) == 0 && strchr(a, 'X') == NULL);
    CHECK_EQ(write(fa, "0123456789", 10), 10);
    struct stat st;
    CHECK_EQ(fstat(fa, &st), 0);
    CHECK_EQ(st.st_size, 10);
    CHECK(S_ISREG(st.st_mode));
    CHECK_EQ(fsync(fa), 0);
    /* setmode returns the previous mode, so this also shows that mkstemp opened the handle as
       binary. The next call puts that mode back. */
    CHECK_EQ(setmode(fa, O_TEXT), O_BINARY);    /* the mode it had */
    CHECK_EQ(setmode(fa, O_BINARY), O_TEXT);
    errno = 0;
    CHECK_EQ(setmode(fa, 0), -1);
    CHECK_EQ(errno, EINVAL);
    CHECK_EQ(ftruncate(fa, 4), 0);
    CHECK_EQ(fstat(fa, &st), 0);
    CHECK_EQ(st.st_size, 4);
    errno = 0;
    CHECK_EQ(ftruncate(fa, -1), -1);
    CHECK_EQ(errno, EINVAL);
    /* Both handles are closed before the unlink calls, since Windows normally refuses to remove an
       open file. */
    close(fa);
    close(fb);
    errno = 0;
    CHECK_EQ(fsync(fa), -1);                     /* closed */
    CHECK_EQ(errno, EBADF);
    CHECK_EQ(unlink(a), 0);
    CHECK_EQ(unlink(b), 0);

    /* Five X characters are one too few, the second pattern does not end in them, and the last has
       none. */
    static const char *bad[] = {"posix_files_XXXXX", "XXXXXXy", ""};
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        char pattern[32];
        strcpy(pattern, bad[i]);
        errno = 0;
        CHECK_EQ(mkstemp(pattern), -1);
        CHECK_EQ(errno, EINVAL);
        CHECK_STR(pattern, bad[i]);              /* left alone */
    }

    char d[] = "posix_files_dir_XXXXXX";
    CHECK(mkdtemp(d) == d);
    struct stat ds;
    CHECK(stat(d, &ds) == 0 && S_ISDIR(ds.st_mode));
    CHECK_EQ(rmdir(d), 0);
    char *t = tempnam(".", "pfx");
    CHECK(t != NULL);
    free(t);
}

static void full_names(void)
{
    char buf[PATH_MAX];
    write_file("posix_files.rp", "x", 1);
    /* The first entry is the access time and the second the modification time, 1200000000.5
       seconds. */
    struct timeval tv[2] = {{1000000000, 0}, {1200000000, 500000}};
    CHECK_EQ(utimes("posix_files.rp", tv), 0);
    struct stat st;
    CHECK_EQ(stat("posix_files.rp", &st), 0);
    /* st_mtime holds whole seconds, so the half second is dropped. The lower bound leaves room for
       a file system that keeps times in steps of two seconds. */
    CHECK(st.st_mtime >= 1200000000 - 2 && st.st_mtime <= 1200000000);
    /* A null array means the current time, which must be later than the one just set. */
    CHECK_EQ(utimes("posix_files.rp", NULL), 0);
    CHECK_EQ(stat("posix_files.rp", &st), 0);
    CHECK(st.st_mtime > 1200000000);
    CHECK_EQ(utimes("posix_files.none", tv), -1);
    CHECK(realpath("posix_files.rp", buf) == buf);
    CHECK(strstr(buf, "posix_files.rp") != NULL);
    /* With a null buffer realpath allocates the result and the caller frees it. */
    char *own = realpath(".", NULL);
    CHECK(own != NULL);
    char cwd[PATH_MAX];
    CHECK(getcwd(cwd, sizeof cwd) != NULL);
    if (own) CHECK_STR(own, cwd);
    free(own);
    errno = 0;
    CHECK(realpath("posix_files.none", buf) == NULL);
    CHECK_EQ(errno, ENOENT);
    errno = 0;
    CHECK(realpath("", buf) == NULL);
    CHECK_EQ(errno, ENOENT);
    unlink("posix_files.rp");
}

int main(void)
{
    directories();
    lines();
    temporaries();
    full_names();
    return TEST_DONE();
}
