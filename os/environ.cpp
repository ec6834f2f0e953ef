// The environment vector: _setupenv, getenv, _putenv.
#include <stdlib.h>
#include <string.h>
#include "runtime/crt.h"
#include "runtime/guard.h"

extern "C" {
/* _environ */
char **_environ;
/* environ */
extern char **environ __attribute__((weak, alias("_environ")));
}

namespace {

constexpr int kGrowBy = 16;

// Index of the entry named like `name` (up to its "=" or end), or -1.
int find_entry(RuntimeGlobals &g, const char *name, size_t len) {
    // The first match wins, as in getenv, so replacing a duplicated name changes the entry that
    // getenv reads. Testing e[len] keeps "PATH" from matching "PATHEXT=...", and is within the
    // string because the first len characters have already matched.
    for (int i = 0; i < g.env_count; ++i) {
        const char *e = g.env_vector[i];
        if (strncmp(e, name, len) == 0 && (e[len] == '=' || e[len] == 0)) return i;
    }
    return -1;
}

}  // namespace

/* _setupenv */
extern "C" int _setupenv(RuntimeGlobals *g) {
    // The block is a run of terminated strings ended by an empty one. It is walked twice, first to
    // count and then to store pointers; a null block gives an empty vector.
    const char *block = g->process_info ? g->process_info->environment : nullptr;
    int count = 0, size = 0;
    for (const char *p = block; p && *p; p += strlen(p) + 1) {
        ++count;
        size += int(strlen(p)) + 1;
    }
    // Whole groups of kGrowBy entries and the terminator: _putenv grows the
    // vector when an addition finds the count at a multiple of kGrowBy.
    int capacity = (count + kGrowBy - 1) / kGrowBy * kGrowBy;
    // The extra slot is for the terminator: 17 entries give a capacity of 32 and 33 slots, while
    // none give a single slot.
    auto **vec = static_cast<char **>(malloc((capacity + 1) * sizeof(char *)));
    if (!vec) return -1;
    int i = 0;
    // The vector points into the block and copies nothing, so the block must outlive it.
    for (const char *p = block; p && *p; p += strlen(p) + 1) vec[i++] = const_cast<char *>(p);
    vec[i] = nullptr;
    g->env_count = count;
    g->env_size = size;
    g->env_vector = vec;
    _environ = vec;
    return 0;
}

// Only the vector is freed: its strings may lie in the process block or belong to callers of
// _putenv.
void _freeenv(RuntimeGlobals *g) {
    free(g->env_vector);
    g->env_vector = nullptr;
    g->env_count = 0;   // an empty environment, not a count of freed entries
    g->env_size = 0;
    _environ = nullptr;
}

extern "C" {

/* getenv */
char *getenv(const char *name) {
    CrtGuard guard;
    if (!name) return nullptr;
    RuntimeGlobals &g = _crt_globals;
    uint32_t rc = _RequestSem(&g.env_lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return nullptr;
    }
    char *value = nullptr;
    size_t len = strlen(name);
    for (int i = 0; i < g.env_count; ++i) {
        char *e = g.env_vector[i];
        // Unlike find_entry, this requires the "=", so an entry stored as a bare name reads as not
        // set. The result points into the entry itself.
        if (strncmp(e, name, len) == 0 && e[len] == '=') {
            value = e + len + 1;
            break;
        }
    }
    if (_ReleaseSem(&g.env_lock) != 0) _internal_err("getenv", 1);
    return value;
}

/* _putenv */
int _putenv(const char *entry) {
    CrtGuard guard;
    if (!entry) return -1;
    RuntimeGlobals &g = _crt_globals;
    uint32_t rc = _RequestSem(&g.env_lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return -1;
    }
    const char *eq = strchr(entry, '=');
    size_t len = eq ? size_t(eq - entry) : strlen(entry);
    int i = find_entry(g, entry, len);
    int result = 0;
    if (i >= 0) {
        // Both strings have a terminator, so the difference of their lengths keeps the byte total
        // right.
        g.env_size += int(strlen(entry)) - int(strlen(g.env_vector[i]));
        g.env_vector[i] = const_cast<char *>(entry);
    } else {
        // At 16 entries the old vector may be full, so it grows to 33 slots: 32 entries and the
        // terminator. If realloc fails, the old vector is still valid and stays in place.
        if (g.env_count % kGrowBy == 0) {
            auto **vec = static_cast<char **>(realloc(g.env_vector, (g.env_count + kGrowBy + 1) * sizeof(char *)));
            if (!vec) {
                _crt_set_errno(13);
                result = -1;
            } else {
                g.env_vector = vec;
                _environ = vec;
            }
        }
        if (result == 0) {
            // The caller's string itself is stored, so it must stay alive, and later changes to it
            // show in the environment.
            g.env_vector[g.env_count++] = const_cast<char *>(entry);
            g.env_vector[g.env_count] = nullptr;
            g.env_size += int(strlen(entry)) + 1;
        }
    }
    if (_ReleaseSem(&g.env_lock) != 0) _internal_err("_putenv", 1);
    return result;
}

}  // extern "C"
