// catopen, catgets, catclose, and the process-wide table that lets catopen
// calls with the same name share a descriptor.  All three leave errno as
// it was.
#include "locale/catalog/catalog.h"

#include <nl_types.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {

CatalogDescriptor *g_open[kOpenCatalogs];
int32_t g_open_pid[kOpenCatalogs];
int g_open_count;

CatalogDescriptor *const kBad = reinterpret_cast<CatalogDescriptor *>(-1);

// The process id, asked once (it does not change while the process runs).
int32_t g_pid;
int32_t current_pid() {
    if (!g_pid) g_pid = _getpid();
    return g_pid;
}

// Keeps the caller's errno over a call.
struct ErrnoKeeper {
    CrtLocalData *ld = _crt_local_data();
    int saved = ld->err;
    ~ErrnoKeeper() { ld->err = saved; }
};

int registered(const char *name, int32_t pid) {
    for (int i = 0; i < g_open_count; ++i)
        if (g_open_pid[i] == pid && strcmp(g_open[i]->name, name) == 0) return i;
    return -1;
}

void unregister(CatalogDescriptor *cd) {
    for (int i = 0; i < g_open_count; ++i) {
        if (g_open[i] != cd) continue;
        for (int k = i + 1; k < g_open_count; ++k) {
            g_open[k - 1] = g_open[k];
            g_open_pid[k - 1] = g_open_pid[k];
        }
        --g_open_count;
        return;
    }
}

void destroy(CatalogDescriptor *cd) {
    unregister(cd);
    _crt_catalog_unload(cd);
    free(cd->name);
    free(cd);
}

CatalogDescriptor *open_catalog(const char *name, int oflag) {
    int32_t pid = current_pid();
    int i = registered(name, pid);
    if (i >= 0) {
        ++g_open[i]->open_count;
        return g_open[i];
    }
    CatalogDescriptor *cd = static_cast<CatalogDescriptor *>(calloc(1, sizeof(CatalogDescriptor)));
    if (!cd) return kBad;
    cd->name = strdup(name);
    cd->pid = pid;
    cd->open_count = 1;
    if (!cd->name || !_crt_catalog_load(cd, oflag)) {
        _crt_catalog_unload(cd);
        free(cd->name);
        free(cd);
        return kBad;
    }
    if (g_open_count < kOpenCatalogs) {
        g_open[g_open_count] = cd;
        g_open_pid[g_open_count++] = pid;
    }
    return cd;
}

const char *lookup(CatalogDescriptor *cd, int set, int number, const char *dflt) {
    if (set < 0 || uint32_t(set) > cd->highest || number < 0) return dflt;
    CatalogSet &s = cd->sets[set];
    if (!s.entries || number >= s.count) return dflt;
    const CatalogEntry &e = s.entries[number];
    if (e.offset == 0) return dflt;
    if (s.texts[number]) return s.texts[number];
    char *text = static_cast<char *>(malloc(size_t(e.length) + 1));
    if (!text) return dflt;
    if (fseek(cd->stream, long(e.offset), SEEK_SET) != 0 ||
        fread(text, 1, size_t(e.length) + 1, cd->stream) != size_t(e.length) + 1) {
        free(text);
        return dflt;
    }
    text[e.length] = '\0';
    s.texts[number] = text;
    return text;
}

// catgets when the text has not been read yet (or the descriptor needs
// loading, or belongs to another process).
__attribute__((noinline)) char *catgets_read(CatalogDescriptor *cd, int set_id, int msg_id, const char *s) {
    CrtGuard guard;
    ErrnoKeeper keep;
    if (!cd->stream && !_crt_catalog_load(cd, 0)) {
        _crt_catalog_unload(cd);
        return const_cast<char *>(s);
    }
    if (cd->pid != current_pid()) {
        CatalogDescriptor *own = open_catalog(cd->name, 0);
        if (own == kBad) return const_cast<char *>(s);
        return const_cast<char *>(lookup(own, set_id, msg_id, s));
    }
    return const_cast<char *>(lookup(cd, set_id, msg_id, s));
}

}  // namespace

extern "C" {

/* catopen */
nl_catd catopen(const char *name, int oflag) {
    CrtGuard guard;
    ErrnoKeeper keep;
    if (!name || !*name) return kBad;
    return open_catalog(name, oflag);
}

/* catgets */
char *catgets(nl_catd catd, int set_id, int msg_id, const char *s) {
    CatalogDescriptor *cd = static_cast<CatalogDescriptor *>(catd);
    if (!cd || cd == kBad || cd->open_count == 0) return const_cast<char *>(s);
    // A text read before is only looked up: no file access, no state
    // changed, errno untouched, so this path needs no guard.
    if (cd->stream && g_pid && cd->pid == g_pid && set_id >= 0 && uint32_t(set_id) <= cd->highest &&
        msg_id >= 0) {
        const CatalogSet &set = cd->sets[set_id];
        if (set.texts && msg_id < set.count && set.texts[msg_id]) return set.texts[msg_id];
    }
    return catgets_read(cd, set_id, msg_id, s);
}

/* catclose */
int catclose(nl_catd catd) {
    CrtGuard guard;
    ErrnoKeeper keep;
    CatalogDescriptor *cd = static_cast<CatalogDescriptor *>(catd);
    if (!cd || cd == kBad || !cd->stream) return -1;
    if (registered(cd->name, current_pid()) >= 0) {
        if (cd->open_count < 1) return -1;
        if (cd->open_count >= 2) {
            --cd->open_count;
            return 0;
        }
    } else if (cd->open_count != 1) {
        return -1;
    }
    destroy(cd);
    return 0;
}

}  // extern "C"
