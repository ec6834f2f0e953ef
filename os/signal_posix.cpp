// sigaction and the signal-set functions, over the library's signal.
// The handler is installed with signal; the mask and flags are kept in the
// caller's record but not applied.  A query without a new action installs
// the handler it found again at once.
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
}  // namespace

extern "C" {

/* sigaction */
int sigaction(int sig, const struct sigaction *act, struct sigaction *old) {
    _SigFunc previous = signal(sig, act ? act->sa_handler : SIG_DFL);
    if (previous == SIG_ERR) return -1;
    if (!act) signal(sig, previous);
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
