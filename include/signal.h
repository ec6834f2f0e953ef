/* signal.h - signals. */
#ifndef _SIGNAL_H
#define _SIGNAL_H
#include <_zepdefs.h>

/* Signal numbers. */
#define SIGILL 1     /* illegal instruction */
#define SIGSEGV 2    /* invalid storage access */
#define SIGFPE 3     /* arithmetic error */
#define SIGTERM 4    /* termination request */
#define SIGABRT 5    /* abnormal termination (abort) */
#define SIGINT 6     /* interrupt */
#define SIGUSR1 7    /* program-defined, raised only by raise */
#define SIGUSR2 8
#define SIGUSR3 9
#define SIGBREAK 10  /* the break key */

/* The subcode, the handler's second argument, for SIGFPE. */
#define FPE_INVALID 129        /* invalid operation */
#define FPE_DENORMAL 130       /* denormal operand */
#define FPE_ZERODIVIDE 131     /* division by zero */
#define FPE_OVERFLOW 132
#define FPE_UNDERFLOW 133
#define FPE_INEXACT 134        /* inexact result */
#define FPE_STACKOVERFLOW 138  /* register stack overflow */
#define FPE_STACKUNDERFLOW 139 /* register stack check */
#define FPE_EXPLICITGEN 140    /* raise(SIGFPE) */
#define FPE_INT_DIV0 145       /* integer division by zero */
#define FPE_INT_OFLOW 146      /* INTO */
#define FPE_BOUND 147          /* BOUND: array bounds exceeded */

_ZEP_BEGIN
typedef int sig_atomic_t;
/* A handler is called with (signal, subcode, 0); it may be declared with
 * one, two or three int parameters. */
typedef void (*_SigFunc)(int);

#define SIG_DFL ((_SigFunc)0)
#define SIG_IGN ((_SigFunc)1)
#define SIG_ERR ((_SigFunc)-1)

_SigFunc signal(int sig, _SigFunc handler);
int raise(int sig);

/* ---- POSIX and C99: audit ------------------------------------------------ */
/* Names portable programs mention; the host never raises them.  signal
 * refuses them (SIG_ERR, EINVAL); sigaction keeps the action it is given,
 * which is never called. */
#define SIGHUP 11
#define SIGQUIT 12
#define SIGPIPE 13
#define SIGALRM 14
#define SIGKILL 15
#define SIGCHLD 16
#define SIGBUS 17
#define SIGTRAP 18
#define SIGSTOP 19
#define SIGTSTP 20
#define SIGCONT 21
#define SIGTTIN 22
#define SIGTTOU 23
#define SIGWINCH 24
#define SIGXCPU 25
#define SIGXFSZ 26
#define SIGVTALRM 27
#define SIGPROF 28
#define SIGSYS 29
#define SIGURG 30
#define NSIG 31

typedef unsigned long sigset_t;
struct sigaction {
    _SigFunc sa_handler;
    sigset_t sa_mask;           /* kept, not applied: handlers run unmasked */
    int sa_flags;
};
#define SA_RESTART 0x1
#define SA_RESETHAND 0x2
#define SA_NODEFER 0x4
#define SIG_BLOCK 0
#define SIG_UNBLOCK 1
#define SIG_SETMASK 2
int sigaction(int sig, const struct sigaction *act, struct sigaction *old);
int sigemptyset(sigset_t *set);
int sigfillset(sigset_t *set);
int sigaddset(sigset_t *set, int sig);
int sigdelset(sigset_t *set, int sig);
int sigismember(const sigset_t *set, int sig);
/* Only the process itself (pid 0 or its own) can be signalled. */
int kill(int pid, int sig);
_ZEP_END
#endif
