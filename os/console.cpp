// Console input and output: _getch, _getche, _kbhit, _ungetch, _putch,
// _cputs, _cgets, _cprintf, _cscanf and the lock-free forms __getche,
// __ungetch, __cputs (which the formatting engines use for the console).
//
// The keyboard and screen are the host's keyboard handle 0 and video handle
// 0.  Every function takes the console lock; the one pushed-back character
// and the one pending second code of an extended key live in the process
// record and are shared by all threads.  Keyboard waits run under the
// console-input guard, so a signal arriving meanwhile ends the wait with
// the host's interrupted code (errno 60) and reaches the program when the
// function returns.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include "runtime/crt.h"
#include "runtime/exceptions.h"
#include "runtime/guard.h"

extern "C" {
int _cputsused = 1;
int _getcheused = 1;
int _ungetchused = 1;
}

namespace {

RuntimeGlobals &state() { return _crt_globals; }

bool lock_console() {
    uint32_t rc = _RequestSem(&_crt_globals.console_lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) _crt_set_host_error(rc);
    return rc == 0;
}

void unlock_console(const char *who) {
    if (_ReleaseSem(&_crt_globals.console_lock) != 0) _internal_err(who, 1);
}

// A host failure: errno 60 with the code.
int failed(uint32_t rc) {
    _crt_set_host_error(rc);
    return -1;
}

// Read a key, waiting, under the console-input guard.
uint32_t read_key(HostKeyInfo *key) {
    return _crt_interruptible([key]() -> uint32_t { return KbdCharIn(key, IO_WAIT, 0); });
}

// The character code of a new key; an extended key leaves its scan code pending.
int take_key(const HostKeyInfo &key) {
    if ((key.status & KEY_STATUS_EXTENDED) && (key.character == 0 || key.character == 0xE0)) {
        state().console_extended = key.scan;
        state().console_extended_count = 1;
    }
    return key.character;
}

// _getch without the lock: pushed back, pending, or a new key.
int getch_unlocked() {
    RuntimeGlobals &g = state();
    if (g.console_pushback_count) {
        g.console_pushback_count = 0;
        return int(g.console_pushback);
    }
    if (g.console_extended_count) {
        g.console_extended_count = 0;
        return int(g.console_extended);
    }
    HostKeyInfo key;
    uint32_t rc = read_key(&key);
    return rc != 0 ? failed(rc) : take_key(key);
}

int put_byte(int c) {
    char b = char(c);
    uint32_t rc = VioWrtTTY(&b, 1, 0);
    return rc != 0 ? failed(rc) : c;
}

}  // namespace

extern "C" {

/* _getch */
int _getch(void) {
    CrtGuard guard;
    if (!lock_console()) return -1;
    int c = getch_unlocked();
    unlock_console("_getch");
    return c;
}

/* __getche */
int __getche(void) {
    RuntimeGlobals &g = state();
    if (g.console_pushback_count) {  // given back by the program: not echoed again
        g.console_pushback_count = 0;
        return int(g.console_pushback);
    }
    int c;
    if (g.console_extended_count) {
        g.console_extended_count = 0;
        c = int(g.console_extended);
    } else {
        HostKeyInfo key;
        uint32_t rc = read_key(&key);
        if (rc != 0) return failed(rc);
        c = take_key(key);
    }
    return put_byte(c) < 0 ? -1 : c;
}

/* _getche */
int _getche(void) {
    CrtGuard guard;
    if (!lock_console()) return -1;
    int c = __getche();
    unlock_console("_getche");
    return c;
}

/* _kbhit */
int _kbhit(void) {
    CrtGuard guard;
    if (!lock_console()) return 0;
    RuntimeGlobals &g = state();
    int result = 0;
    if (g.console_pushback_count || g.console_extended_count) {
        result = 255;
    } else {
        HostKeyInfo key;
        uint32_t rc = KbdPeek(&key, 0);
        if (rc != 0) failed(rc);
        else if (key.status & KEY_STATUS_COMPLETE) result = 255;
    }
    unlock_console("_kbhit");
    return result;
}

/* __ungetch */
int __ungetch(int c) {
    RuntimeGlobals &g = state();
    if (g.console_pushback_count) return -1;
    g.console_pushback = uint32_t(c);
    g.console_pushback_count = 1;
    return c;
}

/* _ungetch */
int _ungetch(int c) {
    CrtGuard guard;
    if (c == -1) return -1;
    if (!lock_console()) return -1;
    int r = __ungetch(c);
    unlock_console("_ungetch");
    return r;
}

/* _putch */
int _putch(int c) {
    CrtGuard guard;
    if (!lock_console()) return -1;
    char b = char(c);
    uint32_t rc = VioWrtTTY(&b, 1, 0);
    unlock_console("putch");
    return rc != 0 ? failed(rc) : c;
}

/* __cputs */
int __cputs(const char *text, unsigned int length) {
    // The video service addresses one 64 KiB segment at a time: split the
    // text at every segment boundary it crosses.
    uint32_t at = reinterpret_cast<uint32_t>(text);
    while (length > 0) {
        uint32_t to_boundary = 0x10000u - (at & 0xFFFFu);
        uint32_t piece = length < to_boundary ? length : to_boundary;
        if (piece > 0xFFFFu) piece = 0xFFFFu;  // the length word of one write
        uint32_t rc = VioWrtTTY(reinterpret_cast<const char *>(at), uint16_t(piece), 0);
        if (rc != 0) return failed(rc);
        at += piece;
        length -= piece;
    }
    return 0;
}

/* _cputs */
int _cputs(const char *s) {
    CrtGuard guard;
    if (!lock_console()) return -1;
    int r = __cputs(s, s ? strlen(s) : 0);
    unlock_console("cputs");
    return r;
}

/* _cgets */
char *_cgets(char *buffer) {
    CrtGuard guard;
    auto *b = reinterpret_cast<unsigned char *>(buffer);
    if (b[0] == 0) {
        b[1] = 0;
        b[2] = 0;
        return buffer + 2;
    }
    if (!lock_console()) return nullptr;
    char work[258];
    HostStringInLength length = {b[0], 0};
    uint32_t rc = _crt_interruptible([&]() -> uint32_t { return KbdStringIn(work, &length, IO_WAIT, 0); });
    unlock_console("cgets");
    if (rc != 0) {
        failed(rc);
        return nullptr;
    }
    uint32_t n = length.read <= b[0] ? length.read : b[0];
    b[1] = uint8_t(n);
    memcpy(buffer + 2, work, n);
    buffer[2 + n] = 0;
    return buffer + 2;
}

/* _cprintf */
int _cprintf(const char *format, ...) {
    CrtGuard guard;
    if (!lock_console()) return -1;
    va_list ap;
    va_start(ap, format);
    int n = __dofmto(3, nullptr, format, ap, 1);
    va_end(ap);
    unlock_console("_cprintf");
    return n;
}

/* _cscanf */
int _cscanf(const char *format, ...) {
    CrtGuard guard;
    if (!lock_console()) return -1;
    va_list ap;
    va_start(ap, format);
    int n = __goscan(2, nullptr, format, ap, 1);
    va_end(ap);
    unlock_console("_cscanf");
    return n;
}

}  // extern "C"
