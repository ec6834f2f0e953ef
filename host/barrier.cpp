// ZhProcessBarrierSetup, ZhProcessBarrier: a fence on every thread of the
// process, through the kernel's expedited process-wide barrier.
#include "host_internal.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
volatile bool g_armed;
}

/* ZhProcessBarrierSetup */
APIRET ZhProcessBarrierSetup(void) {
    if (g_armed) return NO_ERROR;
    // ZEPHOST_NO_PROCESS_BARRIER=1 acts as a system without one, so that the
    // callers' own fences can be tested here.
    const char *off = zh::env_value("ZEPHOST_NO_PROCESS_BARRIER");
    if (off && *off && *off != '0') return ERROR_INVALID_FUNCTION;
    long cmds = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (cmds < 0 || !(cmds & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return ERROR_INVALID_FUNCTION;
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) != 0) return ERROR_INVALID_FUNCTION;
    g_armed = true;
    return NO_ERROR;
}

/* ZhProcessBarrier */
void ZhProcessBarrier(void) {
    // Unarmed (or refused), a full fence here is all the caller can have;
    // callers check the setup's result and keep fences of their own then.
    if (!g_armed || syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
}
