// Shared memory objects, and the readability probe that lets the library
// validate a pointer before it trusts what lies behind it.
#include "host_internal.h"

#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

extern "C" {

/* ZhMemReadable */
uint32_t ZhMemReadable(const void *pb, uint32_t cb) {
    if (cb == 0) return 1;
    if (cb > 4096 || reinterpret_cast<uintptr_t>(pb) + cb < reinterpret_cast<uintptr_t>(pb)) return 0;
    // The kernel copies from our own address space and reports a fault as
    // EFAULT instead of delivering a signal.
    char buf[4096];
    struct iovec local = {buf, cb};
    struct iovec remote = {const_cast<void *>(pb), cb};
    long n = syscall(SYS_process_vm_readv, getpid(), &local, 1, &remote, 1, 0);
    return n == long(cb) ? 1 : 0;
}

}  // extern "C"
