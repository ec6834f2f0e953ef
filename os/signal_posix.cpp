// sigaction and the signal-set functions, over the library's signal.
// The handler of a signal the host raises is installed with signal; the
// mask and flags are kept in the caller's record but not applied.  A query
// without a new action installs the handler it found again at once.  The
// POSIX names the host never raises (SIGHUP to SIGURG) keep their action in
// a table of the process, so a program may set and read them; no handler
// of theirs is ever called.
#include <errno.h>
#include <signal.h>

namespace {
constexpr int kSetBits = int(sizeof(sigset_t) * 8);

bool valid_member(int sig) {
    if (sig >= 1 && sig < kSetBits) return true;
    errno = EINVAL;
    return false;
}

sigset_t bit(int sig) { return sigset_t(1) << sig; }

constexpr int kFirstSilent = SIGHUP, kLastSilent = SIGURG;
_SigFunc g_silent[kLastSilent - kFirstSilent + 1];  // SIG_DFL (null) at start

bool silent(int sig) { return sig >= kFirstSilent && sig <= kLastSilent; }

// The unlocked core for a signal the host never raises: one atomic exchange.
_SigFunc silent_action(int sig, const struct sigaction *act) {
    _SigFunc *slot = &g_silent[sig - kFirstSilent];
    if (!act) return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (act->sa_handler == SIG_ERR || ((sig == SIGKILL || sig == SIGSTOP) && act->sa_handler != SIG_DFL)) {
        errno = EINVAL;
        return SIG_ERR;
    }
    return __atomic_exchange_n(slot, act->sa_handler, __ATOMIC_ACQ_REL);
}
}  // namespace

extern "C" {

/* sigaction */
int sigaction(int sig, const struct sigaction *act, struct sigaction *old) {
    _SigFunc previous;
    if (silent(sig)) {
        previous = silent_action(sig, act);
        if (previous == SIG_ERR) return -1;
    } else {
        previous = signal(sig, act ? act->sa_handler : SIG_DFL);
        if (previous == SIG_ERR) return -1;
        if (!act) signal(sig, previous);
    }
    if (old) {
        old->sa_handler = previous;
        old->sa_mask = 0;
        old->sa_flags = 0;
    }
    return 0;
}

/* sigemptyset */
int sigemptyset(sigset_t *set) {
    *set = 0;
    return 0;
}

/* sigfillset */
int sigfillset(sigset_t *set) {
    *set = ~sigset_t(1);  // every number from 1 up
    return 0;
}

/* sigaddset */
int sigaddset(sigset_t *set, int sig) {
    if (!valid_member(sig)) return -1;
    *set |= bit(sig);
    return 0;
}

/* sigdelset */
int sigdelset(sigset_t *set, int sig) {
    if (!valid_member(sig)) return -1;
    *set &= ~bit(sig);
    return 0;
}

/* sigismember */
int sigismember(const sigset_t *set, int sig) {
    if (!valid_member(sig)) return -1;
    return (*set & bit(sig)) != 0;
}

}  // extern "C"
