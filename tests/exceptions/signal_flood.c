/* A flood of signals from another process: the parent sends the child
 * SIGINT (or SIGTERM) as fast as it can for a while, then a final signal of
 * another kind that tells the child to stop.  The child counts with
 * handlers that re-install themselves and return, or leave by longjmp back
 * to its loop; it keeps running the loop (part of it inside library calls,
 * where the signals are deferred), and exits 0.  Some signals merge, as
 * signals do, but none ends the process. */
#include <excpt.h>
#include <setjmp.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "runtime/messages_sys.h"

enum { SYS_KILL = 37, SYS_PIPE = 42, LINUX_SIGKILL = 9, WNOHANG = 1 };
enum { kFloodMs = 300, kExitWaitMs = 10000 };

static const struct {
    const char *name;
    int flood, final;             /* Linux signal numbers */
    int flood_sig, final_sig;     /* the C signals they arrive as */
    int jump;                     /* the counting handler leaves by longjmp */
} kModes[] = {
    {"interrupt", 2 /* SIGINT */, 15 /* SIGTERM */, SIGINT, SIGTERM, 0},
    {"kill", 15 /* SIGTERM */, 3 /* SIGQUIT */, SIGTERM, SIGBREAK, 0},
    {"interrupt, handler leaving by longjmp", 2, 15, SIGINT, SIGTERM, 1},
};

static uint32_t now_ms(void) {
    uint32_t ms = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
    return ms;
}

/* ---- the child ---------------------------------------------------------- */
static volatile int counted, stop, jump;
static jmp_buf loop_top;

static void counter(int sig) {
    signal(sig, counter);
    ++counted;
    if (jump) longjmp(loop_top, 1);
}

static void stopper(int sig) {
    signal(sig, stopper);
    stop = 1;
}

static int child(unsigned mode, int ready_fd) {
    volatile unsigned long loops = 0;
    volatile int ready = 0;
    char buf[16];
    jump = kModes[mode].jump;
    if (jump) setjmp(loop_top);   /* before the first signal can come */
    if (!ready) {
        signal(kModes[mode].flood_sig, counter);
        signal(kModes[mode].final_sig, stopper);
        ready = 1;   /* the flood begins once the parent reads this: */
        uint32_t written;
        DosWrite((uint32_t)ready_fd, "R", 1, &written);
    }
    while (!stop) {
        for (volatile int i = 0; i < 200; ++i) {}     /* program code */
        _ltoa((long)loops, buf, 10);                   /* library code */
        ++loops;
    }
    return counted > 0 && loops > 0 ? 0 : 2;
}

/* ---- the parent ------------------------------------------------------------ */
static int flood(unsigned mode, const char *self) {
    int fds[2];
    if (ms_sys(SYS_PIPE, (long)fds, 0, 0) != 0) return -1;
    char mode_arg[2] = {(char)('0' + mode), 0}, fd_arg[12];
    ms_decimal((unsigned long)fds[1], fd_arg);
    char *argv[] = {(char *)self, "child", mode_arg, fd_arg, 0};
    char *env[] = {0};
    long pid = ms_sys(MS_FORK, 0, 0, 0);
    if (pid == 0) {
        ms_sys(MS_CLOSE, fds[0], 0, 0);
        ms_sys(MS_EXECVE, (long)"/proc/self/exe", (long)argv, (long)env);
        ms_sys(MS_EXIT, 127, 0, 0);
    }
    ms_sys(MS_CLOSE, fds[1], 0, 0);
    char ready = 0;
    long got = pid > 0 ? ms_sys(MS_READ, fds[0], (long)&ready, 1) : -1;
    ms_sys(MS_CLOSE, fds[0], 0, 0);
    if (pid < 0) return -1;
    CHECK_EQ(got, 1);
    unsigned long sent = 0;
    for (uint32_t start = now_ms(); got == 1 && now_ms() - start < kFloodMs;)
        for (int i = 0; i < 64; ++i, ++sent) ms_sys(SYS_KILL, pid, kModes[mode].flood, 0);
    CHECK(sent > 0);
    /* the final signal, again now and then until the child has ended */
    int status = -1;
    for (uint32_t start = now_ms();;) {
        ms_sys(SYS_KILL, pid, kModes[mode].final, 0);
        DosSleep(20);
        if (ms_sys(MS_WAITPID, pid, (long)&status, WNOHANG) == pid) break;
        if (now_ms() - start > kExitWaitMs) {
            ms_sys(SYS_KILL, pid, LINUX_SIGKILL, 0);
            ms_sys(MS_WAITPID, pid, (long)&status, 0);
            CHECK(!"the child did not stop");
            break;
        }
    }
    return status;
}

int main(int argc, char **argv) {
    if (argc > 3 && strcmp(argv[1], "child") == 0) {
        int fd = 0;
        for (const char *d = argv[3]; *d; ++d) fd = fd * 10 + (*d - '0');
        return child((unsigned)(argv[2][0] - '0'), fd);
    }
    for (unsigned mode = 0; mode < sizeof kModes / sizeof kModes[0]; ++mode) {
        th_write(kModes[mode].name);
        th_write(" flood\n");
        CHECK_EQ(flood(mode, argv[0]), 0);   /* exited, code 0 */
    }
    return TEST_DONE();
}
