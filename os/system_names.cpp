// sched_yield, uname, getppid and kill: the processor given up, the
// system's name and version, the parent's identifier, and signals sent to the process itself (the host delivers no
// signal to another process, so kill of another is EPERM).
#include <errno.h>
#include <process.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include "os/os_internal.h"

namespace {
void put(char *field, const char *text) {
    strncpy(field, text, 64);
    field[64] = 0;
}
}  // namespace

extern "C" {

/* sched_yield */
int sched_yield(void) {
    APIRET rc = DosSleep(0);
    return rc == 0 ? 0 : os_host_fail(rc);
}

/* uname */
int uname(struct utsname *name) {
    if (!name) return os_fail(EFAULT);
    uint32_t version[3] = {0, 0, 0};
    APIRET rc = DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_REVISION, version, sizeof version);
    if (rc != 0) return os_host_fail(rc);
    put(name->sysname, "ZEP");
    const char *host = getenv("HOSTNAME");
    put(name->nodename, host && *host ? host : "localhost");
    snprintf(name->release, sizeof name->release, "%u.%u", unsigned(version[0]), unsigned(version[1]));
    snprintf(name->version, sizeof name->version, "%u", unsigned(version[2]));
    put(name->machine, "i386");
    return 0;
}

/* getppid */
int getppid(void) {
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    APIRET rc = DosGetInfoBlocks(&tib, &pib);
    if (rc != 0) return os_host_fail(rc);
    return int(pib->parent_pid);
}

/* kill */
int kill(int pid, int sig) {
    if (pid != 0 && pid != _getpid()) return os_fail(EPERM);
    if (sig == 0) return 0;  // the process exists
    if (sig < SIGILL || sig > SIGBREAK) return os_fail(EINVAL);
    return raise(sig) == 0 ? 0 : -1;
}

}  // extern "C"
