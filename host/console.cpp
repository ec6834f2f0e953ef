// Keyboard and video services over the process's standard input and output:
// KbdCharIn, KbdPeek, KbdStringIn, VioWrtTTY.
//
// A terminal on standard input is in raw mode (no line discipline, no echo,
// signals still generated) only while a key is awaited.  Every wait keeps a
// registration record on the thread's exception chain whose unwind handler
// puts the terminal back, so a wait abandoned by a non-local jump, an exit
// unwind or a fatal exception leaves the terminal as it found it; atexit
// covers an exit from another thread.
//
// The screen is line-buffered, as a terminal's standard output is: text
// collects in a 4 KiB buffer that is written out at a line feed, when it
// fills, before every keyboard read (so a prompt shows), before any other
// write to standard output or standard error (so the order of all output
// stays), and at exit.
#include "console_keys.h"

#include <poll.h>
#include <pthread.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <stdlib.h>

namespace {

constexpr int kKeyboardFd = 0;
constexpr int kVideoFd = 1;

// One queue of decoded keys and one reader: the keyboard is process-wide.
pthread_mutex_t g_keyboard = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
HostKeyInfo g_queued;            // a key decoded by KbdPeek, not yet taken
bool g_have_queued = false;
bool g_at_end = false;           // the input has ended

struct termios g_saved;          // the terminal's mode before raw mode
bool g_raw = false;
bool g_restore_registered = false;

void leave_raw() {
    if (!g_raw) return;
    tcsetattr(kKeyboardFd, TCSANOW, &g_saved);
    g_raw = false;
}

void enter_raw() {
    if (g_raw || !isatty(kKeyboardFd)) return;
    if (tcgetattr(kKeyboardFd, &g_saved) != 0) return;
    if (!g_restore_registered) {
        atexit(leave_raw);
        g_restore_registered = true;
    }
    struct termios raw = g_saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(kKeyboardFd, TCSANOW, &raw) == 0) g_raw = true;
}

// The record that restores the terminal when the wait is unwound.
struct WaitRecord {
    HostRegistration reg;
};

uint32_t wait_record_handler(HostExceptionReport *report, HostRegistration *, HostContext *, void *) {
    if (report && (report->flags & (EH_UNWINDING | EH_EXIT_UNWIND))) {
        leave_raw();
        // The keyboard lock may be held by the abandoned wait of this thread.
        pthread_mutex_unlock(&g_keyboard);
    }
    return XCPT_CONTINUE_SEARCH;
}

// A wait for keys: keyboard locked, terminal raw, the unwind record pushed.
class KeyWait {
public:
    KeyWait() {
        zh::console_flush();  // what was written before the wait is on the screen
        pthread_mutex_lock(&g_keyboard);
        record_.reg.handler = wait_record_handler;
        pushed_ = DosSetExceptionHandler(&record_.reg) == NO_ERROR;
        enter_raw();
    }
    ~KeyWait() {
        leave_raw();
        if (pushed_) DosUnsetExceptionHandler(&record_.reg);
        pthread_mutex_unlock(&g_keyboard);
    }
    KeyWait(const KeyWait &) = delete;
    KeyWait &operator=(const KeyWait &) = delete;

private:
    WaitRecord record_;
    bool pushed_;
};

uint32_t g_mark;  // the interrupt mark of the current wait

int read_byte(int timeout_ms) {
    if (g_at_end) return -1;
    struct pollfd p = {kKeyboardFd, POLLIN, 0};
    int n = poll(&p, 1, timeout_ms);
    if (n < 0) {
        if (errno == EINTR) return zh::interrupted_since(g_mark) ? -3 : read_byte(timeout_ms);
        return -4;
    }
    if (n == 0) return -2;
    unsigned char c;
    ssize_t r;
    do r = read(kKeyboardFd, &c, 1);
    while (r < 0 && errno == EINTR && !zh::interrupted_since(g_mark));
    if (r < 0) return errno == EINTR ? -3 : -4;
    if (r == 0) {
        g_at_end = true;
        return -1;
    }
    return c;
}

uint32_t now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(ts.tv_sec * 1000u + ts.tv_nsec / 1000000);
}

// The reader's failure as a host code.
APIRET read_failure(int r) {
    if (r == -1) return ERROR_HANDLE_EOF;
    if (r == -3) return ERROR_INTERRUPT;
    return zh::from_errno(errno);
}

// Next key, taking the queued one first.  wait false: status 0 when none.
APIRET next_key(HostKeyInfo *key, bool wait) {
    if (g_have_queued) {
        *key = g_queued;
        g_have_queued = false;
        return NO_ERROR;
    }
    if (!wait) {
        struct pollfd p = {kKeyboardFd, POLLIN, 0};
        if (g_at_end || poll(&p, 1, 0) <= 0) {
            *key = HostKeyInfo{};
            return g_at_end ? APIRET(ERROR_HANDLE_EOF) : APIRET(NO_ERROR);
        }
    }
    g_mark = zh::interrupt_mark();
    int r = zh::decode_key(read_byte, key);
    if (r < 0) return read_failure(r);
    key->time = now_ms();
    return NO_ERROR;
}

APIRET write_all(const char *p, uint32_t n);

// ---- the screen's line buffer -------------------------------------------------
// Recursive: a fault while the buffer is held reaches the fatal report, which
// writes standard error and so flushes the buffer on the same thread.
pthread_mutex_t g_video = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
char g_screen[4096];
uint32_t g_screen_used;          // read without the lock only to skip an empty flush
bool g_flush_registered = false;

APIRET flush_screen_locked() {
    uint32_t n = g_screen_used;
    g_screen_used = 0;
    return n ? write_all(g_screen, n) : APIRET(NO_ERROR);
}

void flush_screen_at_exit() { zh::console_flush(); }

APIRET write_all(const char *p, uint32_t n) {
    while (n > 0) {
        ssize_t w = write(kVideoFd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return zh::from_errno(errno);
        }
        p += w;
        n -= uint32_t(w);
    }
    return NO_ERROR;
}

}  // namespace

namespace zh {

APIRET console_flush() {
    if (__atomic_load_n(&g_screen_used, __ATOMIC_RELAXED) == 0) return NO_ERROR;
    zh::lock(&g_video);
    APIRET rc = flush_screen_locked();
    zh::unlock(&g_video);
    return rc;
}

}  // namespace zh

extern "C" {

/* KbdCharIn */
APIRET KbdCharIn(HostKeyInfo *key, uint16_t wait, uint16_t kbd) {
    if (!key || kbd != 0 || wait > IO_NOWAIT) return ERROR_INVALID_PARAMETER;
    KeyWait w;
    APIRET rc = next_key(key, wait == IO_WAIT);
    if (rc == ERROR_HANDLE_EOF && wait == IO_NOWAIT) {
        *key = HostKeyInfo{};
        return NO_ERROR;
    }
    return rc;
}

/* KbdPeek */
APIRET KbdPeek(HostKeyInfo *key, uint16_t kbd) {
    if (!key || kbd != 0) return ERROR_INVALID_PARAMETER;
    KeyWait w;
    if (!g_have_queued) {
        HostKeyInfo k;
        APIRET rc = next_key(&k, false);
        if (rc == ERROR_HANDLE_EOF) { *key = HostKeyInfo{}; return NO_ERROR; }
        if (rc != NO_ERROR) return rc;
        if (k.status & KEY_STATUS_COMPLETE) {
            g_queued = k;
            g_have_queued = true;
        }
    }
    *key = g_have_queued ? g_queued : HostKeyInfo{};
    return NO_ERROR;
}

/* KbdStringIn */
APIRET KbdStringIn(char *buffer, HostStringInLength *length, uint16_t wait, uint16_t kbd) {
    if (!buffer || !length || kbd != 0 || wait != IO_WAIT) return ERROR_INVALID_PARAMETER;
    KeyWait w;
    uint16_t room = length->length, n = 0;
    for (;;) {
        HostKeyInfo key;
        APIRET rc = next_key(&key, true);
        if (rc == ERROR_HANDLE_EOF && n > 0) break;  // the last line had no Enter
        if (rc != NO_ERROR) {
            length->read = n;
            return rc;
        }
        if (key.status & KEY_STATUS_EXTENDED) continue;
        uint8_t c = key.character;
        if (c == 13) break;
        if (c == 8) {
            if (n > 0) {
                --n;
                write_all("\b \b", 3);
            }
            continue;
        }
        if (n >= room) {
            write_all("\a", 1);  // no room: refused, not kept for a later read
            continue;
        }
        buffer[n++] = char(c);
        write_all(reinterpret_cast<const char *>(&c), 1);
    }
    write_all("\r\n", 2);
    length->read = n;
    return NO_ERROR;
}

/* VioWrtTTY */
APIRET VioWrtTTY(const char *text, uint16_t length, uint16_t vio) {
    if (vio != 0 || (!text && length)) return ERROR_INVALID_PARAMETER;
    zh::lock(&g_video);
    if (length == 1 && g_screen_used < sizeof g_screen && g_flush_registered) {  // one character: _putch
        g_screen[g_screen_used] = text[0];
        __atomic_store_n(&g_screen_used, g_screen_used + 1, __ATOMIC_RELAXED);
        APIRET rc = text[0] == '\n' || g_screen_used == sizeof g_screen ? flush_screen_locked() : APIRET(NO_ERROR);
        zh::unlock(&g_video);
        return rc;
    }
    if (!g_flush_registered) {
        atexit(flush_screen_at_exit);
        g_flush_registered = true;
    }
    APIRET rc = NO_ERROR;
    if (g_screen_used + length > sizeof g_screen) rc = flush_screen_locked();
    if (rc == NO_ERROR && length > sizeof g_screen) {
        rc = write_all(text, length);
    } else if (rc == NO_ERROR) {
        memcpy(g_screen + g_screen_used, text, length);
        __atomic_store_n(&g_screen_used, g_screen_used + length, __ATOMIC_RELAXED);
        if (memchr(text, '\n', length)) rc = flush_screen_locked();
    }
    zh::unlock(&g_video);
    return rc;
}

}  // extern "C"
