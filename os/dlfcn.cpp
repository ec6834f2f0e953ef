// dlopen, dlsym, dlclose, dlerror over the host's module services.  The
// last failure is kept as one text for the process (POSIX lets dlerror
// share it between threads) and handed out once.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include "runtime/crt.h"

namespace {
constexpr size_t kTextSize = 320;
char g_text[kTextSize];         // guarded by the host's critical section
char g_given[kTextSize];        // the copy dlerror returned last
bool g_pending;

const char *reason(APIRET rc) {
    switch (rc) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return "no such module";
    case ERROR_BAD_EXE_FORMAT: return "not a loadable module";
    case ERROR_PROC_NOT_FOUND: return "no such entry";
    case ERROR_INVALID_HANDLE: return "not a module handle";
    default: return "the host refused";
    }
}

void fail(const char *what, const char *name, APIRET rc) {
    char text[kTextSize];  // made outside the critical section: nothing there may wait
    snprintf(text, sizeof text, "%s %s: %s (host code %u)", what, name ? name : "(null)", reason(rc), unsigned(rc));
    DosEnterCritSec();
    memcpy(g_text, text, sizeof g_text);
    g_pending = true;
    DosExitCritSec();
}
}  // namespace

extern "C" {

/* dlopen */
void *dlopen(const char *name, int flags) {
    (void)flags;  // modules are always bound at load and kept to themselves
    if (!name) {
        fail("cannot load", "the program itself", ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMODULE module = 0;
    char fail_name[260] = "";
    APIRET rc = DosLoadModule(fail_name, sizeof fail_name, name, &module);
    if (rc != 0) {
        fail("cannot load", fail_name[0] ? fail_name : name, rc);
        return nullptr;
    }
    return reinterpret_cast<void *>(uintptr_t(module));
}

/* dlsym */
void *dlsym(void *module, const char *symbol) {
    void *entry = nullptr;
    APIRET rc = DosQueryProcAddr(HMODULE(uintptr_t(module)), 0, symbol, &entry);
    if (rc != 0) {
        fail("cannot find", symbol, rc);
        return nullptr;
    }
    return entry;
}

/* dlclose */
int dlclose(void *module) {
    APIRET rc = DosFreeModule(HMODULE(uintptr_t(module)));
    if (rc != 0) {
        fail("cannot free module", "", rc);
        return -1;
    }
    return 0;
}

/* dlerror */
char *dlerror(void) {
    DosEnterCritSec();
    char *text = nullptr;
    if (g_pending) {
        memcpy(g_given, g_text, sizeof g_given);
        g_pending = false;
        text = g_given;
    }
    DosExitCritSec();
    return text;
}

}  // extern "C"
