// Loadable modules: _loadmod, _freemod.
#include <process.h>
#include "os/os_internal.h"
#include "runtime/guard.h"

extern "C" {

/* _loadmod */
int _loadmod(const char *name, unsigned long *handle) {
    CrtGuard guard;
    HMODULE module = 0;
    uint32_t rc = DosLoadModule(nullptr, 0, name, &module);
    // A missing module gets an errno of its own; other host codes are reported through
    // os_host_fail.
    if (rc == ERROR_FILE_NOT_FOUND) return os_fail(47);
    if (rc != 0) return os_host_fail(rc);
    // Reached only on success, so a failed load leaves the caller's variable as it was.
    if (handle) *handle = module;
    return 0;
}

/* _freemod */
int _freemod(unsigned long handle) {
    CrtGuard guard;
    uint32_t rc = DosFreeModule(HMODULE(handle));
    return rc == 0 ? 0 : os_host_fail(rc);
}

}  // extern "C"
