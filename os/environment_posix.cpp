// setenv and unsetenv: the POSIX forms of the environment changes, over the
// same vector and lock as getenv and _putenv.  setenv stores a copy of its
// arguments made with malloc; unsetenv removes every entry of the name.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {
bool valid_name(const char *name) {
    if (!name || !*name || strchr(name, '=')) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// The unlocked core of unsetenv: the caller holds the environment lock.
void remove_entries(RuntimeGlobals &g, const char *name, size_t len) {
    int kept = 0;
    for (int i = 0; i < g.env_count; ++i) {
        char *e = g.env_vector[i];
        if (strncmp(e, name, len) == 0 && (e[len] == '=' || e[len] == 0)) {
            g.env_size -= int(strlen(e)) + 1;
            continue;
        }
        g.env_vector[kept++] = e;
    }
    g.env_count = kept;
    if (g.env_vector) g.env_vector[kept] = nullptr;
}
}  // namespace

extern "C" {

/* setenv */
int setenv(const char *name, const char *value, int overwrite) {
    if (!valid_name(name)) return -1;
    if (!value) value = "";
    if (!overwrite && getenv(name)) return 0;
    size_t n = strlen(name), v = strlen(value);
    char *entry = static_cast<char *>(malloc(n + v + 2));
    if (!entry) return -1;
    memcpy(entry, name, n);
    entry[n] = '=';
    memcpy(entry + n + 1, value, v + 1);
    if (_putenv(entry) != 0) {
        free(entry);
        return -1;
    }
    return 0;
}

/* unsetenv */
int unsetenv(const char *name) {
    CrtGuard guard;
    if (!valid_name(name)) return -1;
    RuntimeGlobals &g = _crt_globals;
    uint32_t rc = _RequestSem(&g.env_lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return -1;
    }
    remove_entries(g, name, strlen(name));
    if (_ReleaseSem(&g.env_lock) != 0) _internal_err("unsetenv", 1);
    return 0;
}

}  // extern "C"
