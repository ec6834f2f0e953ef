/* The message compiler (build/bin/msgc) and the bytes of a source line: a
 * NUL byte is rejected with its own message and line number wherever it
 * stands; a line of 8192 bytes (with or without a final line feed) is
 * accepted and one of 8193 rejected; a good last line without a line feed
 * keeps its whole text. */
#include <string.h>
#include "harness.h"
#include "messages_sys.h"

enum { SYS_DUP2 = 63, LINE_MAX_BYTES = 8192 };

static const char kMsgc[] = "../../bin/msgc";   /* from build/tests/runtime */
static char dir[128], source[160], output[160], errors[160];
static char big[LINE_MAX_BYTES + 16];

/* msgc source output, stderr into the errors file; its exit code or -1. */
static int run_msgc(void) {
    long pid = ms_sys(MS_FORK, 0, 0, 0);
    if (pid < 0) return -1;
    if (pid == 0) {
        long fd = ms_sys(MS_OPEN, (long)errors, MS_O_RDWR | MS_O_CREAT_TRUNC, 0644);
        char *argv[] = {(char *)kMsgc, source, output, 0};
        char *env[] = {0};
        if (fd >= 0 && ms_sys(SYS_DUP2, fd, 2, 0) == 2) ms_sys(MS_EXECVE, (long)kMsgc, (long)argv, (long)env);
        ms_sys(MS_EXIT, 127, 0, 0);
    }
    int status = 0;
    if (ms_sys(MS_WAITPID, pid, (long)&status, 0) != pid) return -1;
    return (status & 0x7F) ? -1 : (status >> 8) & 0xFF;
}

static long read_file(const char *path, char *buf, unsigned cb) {
    long fd = ms_sys(MS_OPEN, (long)path, MS_O_RDONLY, 0);
    if (fd < 0) return -1;
    long n = ms_sys(MS_READ, fd, (long)buf, (long)(cb - 1));
    ms_sys(MS_CLOSE, fd, 0, 0);
    buf[n > 0 ? n : 0] = 0;
    return n;
}

/* "5001 " and then text bytes x up to a line of n bytes, then the tail. */
static unsigned long_line(unsigned n, const char *tail) {
    memcpy(big, "5001 ", 5);
    memset(big + 5, 'x', n - 5);
    memcpy(big + n, tail, strlen(tail));
    return n + (unsigned)strlen(tail);
}

static void rejected(const char *bytes, unsigned n, const char *why) {
    CHECK_EQ(ms_write_file(source, bytes, n), 0);
    ms_remove(output);
    CHECK_EQ(run_msgc(), 1);
    char text[512], want[256];
    read_file(errors, text, sizeof text);
    ms_join(want, source, why, "\n");
    CHECK_STR(text, want);
    CHECK(read_file(output, text, sizeof text) < 0);   /* nothing written */
}

/* Accepted, with the one message 5001 holding text. */
static void accepted(const char *bytes, unsigned n, const char *text, unsigned text_len) {
    static char image[LINE_MAX_BYTES + 64];
    CHECK_EQ(ms_write_file(source, bytes, n), 0);
    CHECK_EQ(run_msgc(), 0);
    long size = read_file(output, image, sizeof image);
    CHECK_EQ(size, 28 + (long)text_len);
    if (size == 28 + (long)text_len) CHECK(memcmp(image + 28, text, text_len) == 0);
}

int main(void) {
    CHECK_EQ(ms_scratch_dir(dir, "msgc"), 0);
    ms_join(source, dir, "/src.txt", 0);
    ms_join(output, dir, "/out.msg", 0);
    ms_join(errors, dir, "/errors.txt", 0);

    static const struct { const char *bytes; unsigned n; const char *why; } kNul[] = {
        {"5001 ab\0cd", 10, ":1: NUL byte in the line"},               /* last line, no line feed */
        {"5001 ab\0cd\n5002 x\n", 18, ":1: NUL byte in the line"},     /* not "too long" */
        {"5001 x\n  more\0\n", 15, ":2: NUL byte in the line"},        /* a continuation */
        {"# note\0\n5001 x\n", 15, ":1: NUL byte in the line"},        /* a comment */
        {"\0", 1, ":1: NUL byte in the line"},
    };
    for (unsigned i = 0; i < sizeof kNul / sizeof kNul[0]; ++i) rejected(kNul[i].bytes, kNul[i].n, kNul[i].why);

    accepted("5001 ab cd", 10, "ab cd", 5);   /* the last line needs no line feed */
    accepted("5001 ab\r\n", 9, "ab", 2);
    unsigned n = long_line(LINE_MAX_BYTES, "\n");
    accepted(big, n, big + 5, LINE_MAX_BYTES - 5);
    n = long_line(LINE_MAX_BYTES, "");
    accepted(big, n, big + 5, LINE_MAX_BYTES - 5);
    n = long_line(LINE_MAX_BYTES + 1, "\n");
    rejected(big, n, ":1: line too long (more than 8192 bytes)");
    n = long_line(LINE_MAX_BYTES + 1, "");
    rejected(big, n, ":1: line too long (more than 8192 bytes)");

    ms_remove(source);
    ms_remove(output);
    ms_remove(errors);
    ms_remove_dir(dir);
    return TEST_DONE();
}
