// Exit routines and the ends of a process: atexit, _onexit, exit, _exit,
// abort, _assert, _terminate.
#include <signal.h>
#include <stdlib.h>
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {

// Store a routine in the exit table; false when full or the lock fails.
bool register_routine(void (*routine)(void), const char *who) {
    ExitTable *t = _crt_globals.exit_table;
    uint32_t rc = _RequestSem(&t->lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return false;
    }
    bool stored = t->count < t->capacity;
    if (stored) t->routines[t->count++] = routine;
    if (_ReleaseSem(&t->lock) != 0) _internal_err(who, 1);
    return stored;
}

}  // namespace

extern "C" {

/* atexit */
int atexit(void (*routine)(void)) {
    CrtGuard guard;
    if (_crt_flag(RG_EXITING)) return 1;
    return register_routine(routine, "atexit") ? 0 : 1;
}

/* _onexit */
_onexit_t _onexit(_onexit_t routine) {
    CrtGuard guard;
    return register_routine(reinterpret_cast<void (*)(void)>(routine), "_onexit") ? routine : nullptr;
}

/* exit */
void exit(int status) {
    CrtGuard guard;
    if (!_crt_flag(RG_EXITING)) {
        _crt_set_flag(RG_EXITING);
        ExitTable *t = _crt_globals.exit_table;
        // Let a registration in progress on another thread complete.
        if (_RequestSem(&t->lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("exit", 1);
        if (_ReleaseSem(&t->lock) != 0) _internal_err("atexit", 2);
        while (t->count > 0) {
            --t->count;
            t->routines[t->count]();
        }
    }
    _terminate(status);
}

/* _exit */
void _exit(int status) {
    _crt_set_flag(RG_ABNORMAL);
    _terminate(status);
}

/* _Exit */
void _Exit(int status) { _exit(status); }

/* abort */
void abort(void) {
    raise(SIGABRT);
    // The program's handler returned, or the signal is ignored.
    _crt_set_flag(RG_ABNORMAL);
    _terminate(3);
}

/* _assert */
void _assert(const char *expression, const char *file, unsigned line) {
    char number[12];
    _ultoa(line, number, 10);
    const char *inserts[3] = {expression, file, number};
    _PrintErrMsg(101, inserts, 3);
    abort();
}

/* _terminate */
void _terminate(int code) { DosExit(EXIT_PROCESS, uint32_t(code)); }

}  // extern "C"
