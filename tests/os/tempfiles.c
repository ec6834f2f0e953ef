/* Temporary files and names: tmpnam, tmpfile, _tempnam, _rmtmp; the TMP
 * directory rule; with TEMPMEM on, tmpfile makes memory files. */
// zeptest: name=disk env=TMP= args=disk
// zeptest: name=memory env=TMP= env=TEMPMEM=on args=memory
#include <errno.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "os_fixture.h"

/* Temporary files of an extension in a directory (host pattern). */
static int count_files(const char *pattern) {
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 found;
    uint32_t n = 1;
    int total = 0;
    uint32_t rc = DosFindFirst(pattern, &h, FILE_NORMAL, &found, sizeof found, &n, FIL_STANDARD);
    while (rc == 0) {
        ++total;
        n = 1;
        rc = DosFindNext(h, &found, sizeof found, &n);
    }
    DosFindClose(h);
    return total;
}

static int hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

/* ".\" (or prefix), tag, five digits, extension; the number, or -1. */
static long name_number(const char *name, const char *prefix, const char *ext) {
    size_t p = strlen(prefix);
    if (strncmp(name, prefix, p) != 0 || strlen(name) != p + 12 || strcmp(name + p + 8, ext) != 0) return -1;
    static const char hex[] = "0123456789abcdef";
    int pid = _getpid() & 0xFFF;
    const char tag[3] = {hex[pid >> 8], hex[(pid >> 4) & 15], hex[pid & 15]};
    for (int i = 0; i < 3; ++i)
        if (!hex_digit(name[p + i]) || name[p + i] != tag[i]) return -1;
    long v = 0;
    for (int i = 3; i < 8; ++i) {
        if (name[p + i] < '0' || name[p + i] > '9') return -1;
        v = v * 10 + (name[p + i] - '0');
    }
    return v;
}

/* The five digits of a name made in ".\\". */
static void set_number(char *name, long v) {
    for (int i = 9; i >= 5; --i, v /= 10) name[i] = (char)('0' + v % 10);
}

static void test_tmpnam(void) {
    char *a = tmpnam(0);
    long n1 = name_number(a, ".\\", ".CTN");
    CHECK(n1 >= 0);
    char first[260];
    strcpy(first, a);
    char buf[L_tmpnam];
    CHECK(tmpnam(buf) == buf);
    CHECK_EQ(name_number(buf, ".\\", ".CTN"), n1 + 1);   /* the counter advanced */
    CHECK(strcmp(buf, first) != 0);
    CHECK(tmpnam(0) == a);                                /* the thread's buffer */

    /* Taken names are passed over: a disk file and a memory file. */
    long next = name_number(a, ".\\", ".CTN") + 1;
    char taken[32], mem[32];
    strcpy(taken, a);
    set_number(taken, next);
    strcpy(mem, a);
    set_number(mem, next + 1);
    FILE *f = fopen(taken, "w");
    CHECK(f != 0);
    if (f) fclose(f);
    f = fopen(mem, "w, type=memory");
    CHECK(f != 0);
    if (f) fclose(f);
    CHECK_EQ(name_number(tmpnam(buf), ".\\", ".CTN"), next + 2);
    CHECK_EQ(remove(taken), 0);
    CHECK_EQ(remove(mem), 0);
}

static void test_tmp_rule(void) {
    char buf[L_tmpnam], cwd[260];
    _getcwd(cwd, sizeof cwd);
    static char env[600];
    fx_sh("mkdir -p tdir");
    static const struct { const char *before, *after, *prefix, *prefix_after; } cases[] = {
        {" ", "\\TDIR\\;", 0, "\\TDIR\\"},      /* blanks and ";" dropped, the separator kept */
        {"", "\\tdir", 0, "\\tdir\\"},
        {"", "/tdir/", 0, "/tdir\\"},
        {"", "\\tdir\\\\", ".\\", 0},           /* two separators: not used */
        {"", "\\no\\such\\dir", ".\\", 0},
        {"   ", 0, ".\\", 0},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char want[300];
        strcpy(env, "TMP=");
        strcat(env, cases[i].before);
        if (cases[i].after) strcat(env, cwd), strcat(env, cases[i].after);
        _putenv(env);
        if (cases[i].prefix) strcpy(want, cases[i].prefix);
        else strcpy(want, cwd), strcat(want, cases[i].prefix_after);
        CHECK(tmpnam(buf) != 0);
        CHECK(name_number(buf, want, ".CTN") >= 0);
    }
    _putenv("TMP=tdir");                          /* a relative directory */
    CHECK(name_number(tmpnam(buf), "tdir\\", ".CTN") >= 0);
    /* 246 characters leave room for the separator, the name and the NUL;
     * 247 do not, and the value is not used. */
    static char dir[300];
    for (int len = 246; len <= 247; ++len) {
        strcpy(dir, cwd);
        strcat(dir, "\\");
        size_t n = strlen(dir);
        for (; n < (size_t)len; ++n) dir[n] = n % 200 == 0 ? '\\' : 'd';
        dir[n] = 0;
        char cmd[400] = "mkdir -p '";
        char linux_dir[300];
        strcpy(linux_dir, dir + 2);
        for (char *p = linux_dir; *p; ++p)
            if (*p == '\\') *p = '/';
        strcat(cmd, linux_dir);
        strcat(cmd, "'");
        CHECK_EQ(fx_sh(cmd), 0);
        strcpy(env, "TMP=");
        strcat(env, dir);
        _putenv(env);
        CHECK(tmpnam(buf) != 0);
        if (len == 246) {
            CHECK_EQ(strlen(buf), 259);
            FILE *f = tmpfile();                /* the longest name the host takes */
            CHECK(f != 0);
            if (f) fclose(f);
        } else {
            CHECK_EQ(strlen(buf), 14);
            CHECK(strncmp(buf, ".\\", 2) == 0);
        }
    }
    _putenv("TMP=");
}

static void test_tmpfile_disk(void) {
    FILE *a = tmpfile(), *b = tmpfile();
    CHECK(a != 0 && b != 0);
    if (!a || !b) return;
    CHECK_EQ(count_files("*.CTF"), 2);
    CHECK(fputs("temporary", a) >= 0);
    rewind(a);
    char buf[32] = "";
    CHECK(fgets(buf, sizeof buf, a) != 0);
    CHECK_STR(buf, "temporary");
    CHECK_EQ(fclose(a), 0);                      /* closing removes the file */
    CHECK_EQ(count_files("*.CTF"), 1);
    FILE *c = tmpfile();
    FILE *plain = fopen("plain.txt", "w");
    CHECK_EQ(_rmtmp(), 2);                       /* b and c; plain stays open */
    CHECK_EQ(count_files("*.CTF"), 0);
    CHECK(fputs("x", plain) >= 0);
    CHECK_EQ(fclose(plain), 0);
    CHECK_EQ(_rmtmp(), 0);
    (void)c;
}

static void test_tmpfile_memory(void) {
    FILE *a = tmpfile(), *b = tmpfile();
    CHECK(a != 0 && b != 0);
    if (!a || !b) return;
    CHECK_EQ(count_files("*"), 0);               /* nothing on disk */
    fputs("first", a);
    fputs("second", b);
    rewind(a);
    rewind(b);
    char buf[32] = "";
    CHECK(fgets(buf, sizeof buf, a) != 0);
    CHECK_STR(buf, "first");                     /* independent files */
    CHECK(fgets(buf, sizeof buf, b) != 0);
    CHECK_STR(buf, "second");
    CHECK_EQ(_rmtmp(), 2);
}

static void test_tempnam(void) {
    /* TMP empty: the directory argument, then "\". */
    char *p = _tempnam(".", "ab");
    CHECK(p != 0);
    if (p) {
        CHECK_EQ(strlen(p), 2 + 8 + 4);
        CHECK(strncmp(p, ".\\ab", 4) == 0);
        CHECK_STR(p + 10, ".C2T");
        for (int i = 4; i < 10; ++i) CHECK(strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", p[i]) != 0);
        char *q = _tempnam(".", "ab");
        CHECK(q && strcmp(p, q) != 0);           /* another call, other letters */
        free(q);
        free(p);
    }
    p = _tempnam("no-such-dir", "xy");
    CHECK(p && strncmp(p, "\\xy", 3) == 0);     /* the root directory */
    free(p);
    p = _tempnam(".", "longprefix");
    CHECK_STR(p, ".\\longprefix.C2T");
    free(p);
    FILE *f = fopen("longprefix.C2T", "w");
    if (f) fclose(f);
    errno = 0;
    CHECK(_tempnam(".", "longprefix") == 0);     /* the one name is taken */
    CHECK_EQ(errno, 0);
    remove("longprefix.C2T");
    /* TMP, when it is a directory, comes first. */
    fx_sh("mkdir -p tn");
    _putenv("TMP=tn");
    p = _tempnam(".", "longprefix");
    CHECK_STR(p, "tn\\longprefix.C2T");
    free(p);
    _putenv("TMP=");
}

/* Four threads making names at once: every name is different (the
 * counter moves under its lock). */
enum { THREADS = 4, NAMES = 150 };
static char names[THREADS][NAMES][16];
static char *buffers[THREADS];

static void maker(void *arg) {
    int t = (int)(long)arg;
    for (int i = 0; i < NAMES; ++i) {
        char *p = tmpnam(0);
        buffers[t] = p;
        if (p) strcpy(names[t][i], p);
    }
}

static int compare(const void *a, const void *b) { return strcmp((const char *)a, (const char *)b); }

static void test_threads(void) {
    int tids[THREADS];
    for (int t = 0; t < THREADS; ++t) tids[t] = _beginthread(maker, 0, 65536, (void *)(long)t);
    for (int t = 0; t < THREADS; ++t)
        if (tids[t] > 0) ZhWaitThread((uint32_t)tids[t]);
    qsort(names, THREADS * NAMES, sizeof names[0][0], compare);
    int repeated = 0;
    for (int i = 1; i < THREADS * NAMES; ++i) repeated += strcmp(names[0][i - 1], names[0][i]) == 0;
    CHECK_EQ(repeated, 0);
    CHECK(names[0][0][0] == '.');
    for (int t = 0; t < THREADS; ++t) CHECK(buffers[t] != 0);
}

/* A temporary file left open is removed when the program ends. */
static void test_removed_at_exit(const char *self) {
    char args[300];
    size_t n = strlen(self) + 1;
    memcpy(args, self, n);
    strcpy(args + n, "leave");
    args[n + 6] = 0;
    RESULTCODES res;
    char fail[260];
    CHECK_EQ(DosExecPgm(fail, sizeof fail, EXEC_SYNC, args, 0, &res, self), 0);
    CHECK_EQ(res.codeResult, 0);
    CHECK_EQ(count_files("*.CTF"), 0);
}

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "leave") == 0) {
        FILE *f = tmpfile();                       /* in the directory of the parent */
        return f && count_files("*.CTF") == 1 && fputs("left open", f) >= 0 ? 0 : 1;
    }
    char self[260];
    _fullpath(self, argv[0], sizeof self);
    fx_enter(argc > 1 ? argv[1] : "tempfiles");
    if (argc > 1 && strcmp(argv[1], "memory") == 0) {
        test_tmpfile_memory();
    } else {
        test_tmpnam();
        test_threads();
        test_tmp_rule();
        test_tmpfile_disk();
        test_removed_at_exit(self);
        test_tempnam();
    }
    fx_leave();
    return TEST_DONE();
}
