// pty_driver PROGRAM - drives the console test program through a
// pseudo-terminal and through pipes: for each case of the table it feeds
// the keys, makes the calls, and compares the results (the program's
// stderr) and the screen bytes (its stdout).  A test tool built against the
// system C library, since it needs pseudo-terminals and processes.
// Ends with "N passed, N failed".
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs each table case in a fresh child process whose input and screen are either a
// pseudo-terminal or two pipes, with stderr on a pipe of its own. For a terminal, the parent
// watches the ECHO flag to learn when the child awaits a key, and only then sends the signal or
// the keys. It gathers both outputs until the child ends, then compares exit status, results,
// screen and, for a terminal, the mode left behind. A case passes only if all of these match, and
// one failed case makes the driver exit with 1.
enum Mode { kPty, kPipe };
// After SIGINT the case goes on to feed its keys; after SIGTERM it sends nothing more.
enum Event { kNone, kSigintWhileWaiting, kSigtermWhileWaiting };

struct Case {
    const char *name;
    Mode mode;
    std::string keys;       // fed once the program waits for a key (pty) or at once (pipe)
    const char *calls;      // the program's arguments, blank-separated
    // Null for the one case whose long expected texts run_case builds itself.
    const char *results;    // expected stderr
    std::string screen;     // expected stdout bytes
    Event event;
    int exit_status;        // expected: 0-255 exit code, or 128 + signal
};

// 45 keys more than the largest limit of 255, so one case covers both the full length and the
// refused excess.
const std::string k300a(300, 'a');

// An extended key takes two getch calls, a prefix of 224 or 0 and then a code. In the first case
// ESC [ A gives 224 and 72, so four sequences need eight calls.
const Case kCases[] = {
    {"cursor keys", kPty, "\x1b[A\x1b[6~\x1b[1;5C\x1bOH", "getch getch getch getch getch getch getch getch",
     "getch=224\ngetch=72\ngetch=224\ngetch=81\ngetch=224\ngetch=116\ngetch=224\ngetch=71\n", "", kNone, 0},
    {"function keys", kPty, "\x1bOP\x1b[15~\x1b[24;2~\x1b[[B\x1b[21;3~", "getch getch getch getch getch getch getch getch getch getch",
     "getch=0\ngetch=59\ngetch=0\ngetch=63\ngetch=0\ngetch=136\ngetch=0\ngetch=60\ngetch=0\ngetch=113\n", "", kNone, 0},
    {"alt with a letter", kPty, "\x1bx", "getch getch", "getch=0\ngetch=45\n", "", kNone, 0},
    {"lone escape", kPty, "\x1b", "getch", "getch=27\n", "", kNone, 0},
    {"unknown sequence dropped", kPty, "\x1b[99zq", "getch", "getch=113\n", "", kNone, 0},
    {"backspace and enter", kPty, "\x7f\r", "getch getch", "getch=8\ngetch=13\n", "", kNone, 0},
    {"pushed back first, not echoed", kPty, "k", "ungetch:65 ungetch:66 kbhit getche getche",
     "ungetch=65\nungetch=-1\nkbhit=255\ngetche=65\ngetche=107\n", "k", kNone, 0},
    {"extended code pending for kbhit", kPty, "\x1b[B", "getch kbhit getch", "getch=224\nkbhit=255\ngetch=80\n", "", kNone, 0},
    {"getche echoes the low byte", kPty, "\x1b[D", "getche getche", "getche=224\ngetche=75\n", "\xe0K", kNone, 0},
    {"cgets editing", kPty, "abc\x7f\x7fxy\r", "cgets:10", "cgets=3\ncgets.text=axy\n", "abc\b \b\b \bxy\r\n", kNone, 0},
    {"cgets limit drops the excess", kPty, "abcdef\rz", "cgets:3 getch", "cgets=3\ncgets.text=abc\ngetch=122\n",
     "abc\a\a\a\r\n", kNone, 0},
    {"cgets length byte 0 reads nothing", kPty, "q", "cgets:0 getch", "cgets=0\ncgets.text=\ngetch=113\n", "", kNone, 0},
    {"cgets length byte 255", kPty, k300a + "\r", "cgets:255", nullptr, "", kNone, 0},
    {"putch and cputs", kPty, "", "putch:65 cputs:bc putch:10", "putch=65\ncputs=0\nputch=10\n", "Abc\n", kNone, 0},
    {"cputs across a 64 KiB boundary", kPty, "", "cputs64k", "cputs64k=0\n", std::string(160, 'x'), kNone, 0},
    {"kbhit with nothing typed", kPty, "", "kbhit", "kbhit=0\n", "", kNone, 0},
    {"signal during getch", kPty, "z", "getch getch", "getch=-1 errno=60 host=95 signal=INT\ngetch=122\n", "",
     kSigintWhileWaiting, 0},
    {"signal during cgets", kPty, "ok\r", "cgets:5 cgets:5", "cgets=-1 errno=60 host=95 signal=INT\ncgets=2\ncgets.text=ok\n",
     "ok\r\n", kSigintWhileWaiting, 0},
    {"killed while raw", kPty, "", "getch", "", "", kSigtermWhileWaiting, 128 + SIGTERM},
    {"cprintf through the staging buffer", kPty, "", "cprintf", "cprintf=16\n", "[ 3.14|42|ok|ff]", kNone, 0},
    {"cscanf echoes what it reads", kPty, "7 xy\rz", "cscanf getch getch",
     "cscanf=2\ncscanf.values=7,xy\ngetch=13\ngetch=122\n", "7 xy\r", kNone, 0},
    {"pipe: cscanf matching failure", kPipe, "q", "cscanf getch", "cscanf=0\ncscanf.values=-7,\ngetch=113\n", "q", kNone, 0},
    {"pipe: cscanf at the end of input", kPipe, "", "cscanf", "cscanf=-1 errno=60 host=38\ncscanf.values=-7,\n", "", kNone, 0},
    {"pipe: keys and sequences", kPipe, "ab\x1b[A\n", "getch getche getch getch getch", "getch=97\ngetche=98\ngetch=224\ngetch=72\ngetch=13\n",
     "b", kNone, 0},
    {"pipe: end of input in getch", kPipe, "", "getch kbhit", "getch=-1 errno=60 host=38\nkbhit=0\n", "", kNone, 0},
    {"pipe: end of input in cgets", kPipe, "", "cgets:5", "cgets=-1 errno=60 host=38\n", "", kNone, 0},
    {"pipe: last line without enter", kPipe, "xyz", "cgets:5", "cgets=3\ncgets.text=xyz\n", "xyz\r\n", kNone, 0},
    {"pipe: sequence cut off by the end", kPipe, "\x1b[1", "getch", "getch=-1 errno=60 host=38\n", "", kNone, 0},
};

// ECHO has to be on at the start, because run_case takes its absence as the sign that the program
// is waiting. ICANON is left out, so input does not wait for a line end.
struct termios initial_mode() {
    struct termios t;
    memset(&t, 0, sizeof t);
    t.c_iflag = ICRNL;
    t.c_oflag = 0;                       // screen bytes arrive as written
    t.c_cflag = CS8 | CREAD | CLOCAL;
    t.c_lflag = ISIG | ECHO;             // differs from raw mode in ECHO and ICRNL
    t.c_cc[VINTR] = 3;
    t.c_cc[VMIN] = 1;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

// Only the input, local and output flags count; control characters, speeds and c_cflag are not
// compared.
bool same_mode(const struct termios &a, const struct termios &b) {
    return a.c_iflag == b.c_iflag && a.c_lflag == b.c_lflag && a.c_oflag == b.c_oflag;
}

// The monotonic clock keeps the deadlines right when the system time is changed during a run.
double now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Read what is available from fd into out (non-blocking fd).
void drain(int fd, std::string &out) {
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        // Nothing available yet, end of input and an error all end the loop alike, so callers
        // simply poll again.
        if (n <= 0) return;
        out.append(buf, size_t(n));
    }
}

void write_all(int fd, const std::string &s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        // An interrupted write is repeated. Any other error, such as EPIPE from a child that has
        // already ended, drops the rest and leaves it to the comparisons to show the effect.
        if (n < 0) { if (errno == EINTR) continue; return; }
        done += size_t(n);
    }
}

// The backslash is escaped too, so a printed \x0d can only stand for a carriage return byte. Going
// through unsigned char keeps 0xe0 from becoming negative.
std::string show(const std::string &s) {
    std::string r;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') r += char(c);
        else { char b[8]; snprintf(b, sizeof b, "\\x%02x", c); r += b; }
    }
    return r;
}

bool run_case(const char *program, const Case &c) {
    std::vector<std::string> words;
    std::string calls = c.calls;
    for (size_t p = 0; p < calls.size();) {
        size_t q = calls.find(' ', p);
        if (q == std::string::npos) q = calls.size();
        // Skips the empty words that repeated blanks would give.
        if (q > p) words.push_back(calls.substr(p, q - p));
        p = q + 1;
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program));
    // argv points into the strings of words, so words must not change from here until execv.
    for (auto &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    int err[2];
    if (pipe(err) != 0) return false;
    int master = -1, slave = -1, in[2] = {-1, -1}, out[2] = {-1, -1};
    struct termios mode = initial_mode();
    if (c.mode == kPty) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            printf("FAIL %s: no pseudo-terminal (%s)\n", c.name, strerror(errno));
            return false;
        }
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        // Set before the fork, so the child finds ECHO on from its first instruction. The parent
        // keeps the slave open to read the mode through it, both during the wait and after the
        // child has ended.
        if (slave < 0 || tcsetattr(slave, TCSANOW, &mode) != 0) return false;
    } else if (pipe(in) != 0 || pipe(out) != 0) {
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (c.mode == kPty) {
            // Only a session leader can take a controlling terminal, so setsid has to come before
            // TIOCSCTTY.
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
        } else {
            dup2(in[0], 0);
            dup2(out[1], 1);
        }
        dup2(err[1], 2);
        // Drops the inherited originals once 0, 1 and 2 are in place. If the child kept in[1], the
        // write end of its own input, it would never see the end of that input.
        for (int fd = 3; fd < 64; ++fd) close(fd);
        execv(program, argv.data());
        // Reached only when execv fails; the case then shows exit status 127. _exit leaves the
        // stdio buffers copied from the parent unflushed, so no output appears twice.
        _exit(127);
    }
    close(err[1]);
    int screen_fd = c.mode == kPty ? master : out[0];
    if (c.mode == kPipe) {
        close(in[0]);
        close(out[1]);
        write_all(in[1], c.keys);
        // Gives the child its end of input right after the keys, which the end-of-input cases
        // depend on.
        close(in[1]);
    }
    // With non-blocking reads one loop can serve both streams without getting stuck on a silent
    // one.
    fcntl(screen_fd, F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);

    // In a terminal, wait until the program awaits a key (raw mode), then act.
    std::string screen, results;
    if (c.mode == kPty) {
        // Without keys or an event there is nothing to wait for, and a program that only writes
        // may never enter raw mode.
        bool fed = c.keys.empty() && c.event == kNone;
        bool signalled = c.event == kNone;
        double deadline = now() + 10;
        while (!fed && now() < deadline) {
            struct termios t;
            // Keys sent before raw mode could be echoed by the terminal itself, and ICRNL would
            // turn an Enter from 13 into 10.
            if (tcgetattr(slave, &t) == 0 && !(t.c_lflag & ECHO)) {
                if (!signalled) {
                    kill(pid, c.event == kSigintWhileWaiting ? SIGINT : SIGTERM);
                    signalled = true;
                    if (c.event == kSigtermWhileWaiting) break;
                    // Gives the interrupted call time to return before the keys go out. The loop
                    // then checks the mode again, so that they reach the next call: in "signal
                    // during getch" the first getch returns -1 and the second reads z.
                    usleep(50000);
                    continue;
                }
                write_all(master, c.keys);
                fed = true;
            }
            drain(master, screen);
            usleep(2000);
        }
    }
    int status = 0;
    double deadline = now() + 10;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        // A program that hangs is killed and shows up as status 128 + 9 = 137, so the remaining
        // cases still run.
        if (now() > deadline) { kill(pid, SIGKILL); waitpid(pid, &status, 0); break; }
        // Reading during the wait keeps the child from blocking on a full pipe or terminal buffer.
        drain(screen_fd, screen);
        drain(err[0], results);
        usleep(2000);
    }
    // Picks up what the child wrote between the last poll and its end; these bytes stay buffered
    // after it has gone.
    drain(screen_fd, screen);
    drain(err[0], results);

    bool ok = true;
    // Puts both kinds of ending on one scale: exit code 0 stays 0, and death by SIGTERM (15)
    // becomes 143.
    int got_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (got_status != c.exit_status) {
        printf("FAIL %s: exit status %d, expected %d\n", c.name, got_status, c.exit_status);
        ok = false;
    }
    std::string want_results = c.results ? c.results : "cgets=255\ncgets.text=" + std::string(255, 'a') + "\n";
    std::string want_screen = c.screen;
    // Of the 300 keys 255 are echoed, and each of the other 45 is answered with a bell.
    if (!c.results) want_screen = std::string(255, 'a') + std::string(45, '\a') + "\r\n";
    if (results != want_results) {
        printf("FAIL %s: results\n  got  %s\n  want %s\n", c.name, show(results).c_str(), show(want_results).c_str());
        ok = false;
    }
    if (screen != want_screen) {
        printf("FAIL %s: screen\n  got  %s\n  want %s\n", c.name, show(screen).c_str(), show(want_screen).c_str());
        ok = false;
    }
    // Checked for the SIGTERM case as well, so the mode must also be put back when a signal ends
    // the program in the middle of a wait.
    if (c.mode == kPty) {
        struct termios after;
        if (tcgetattr(slave, &after) != 0 || !same_mode(after, mode)) {
            printf("FAIL %s: the terminal was not restored\n", c.name);
            ok = false;
        }
        close(slave);
        close(master);
    } else {
        close(out[0]);
    }
    close(err[0]);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: pty_driver PROGRAM\n");
        return 2;
    }
    // Writing to a child that has already ended then returns EPIPE to write_all; by default the
    // signal would end the driver and lose the remaining cases.
    signal(SIGPIPE, SIG_IGN);
    int passed = 0, failed = 0;
    for (const Case &c : kCases) (run_case(argv[1], c) ? passed : failed)++;
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
