// Loadable modules: DosLoadModule, DosQueryProcAddr, DosFreeModule over
// dlopen.  A module is an ELF shared object.  A name without a directory is
// looked for in the program's directory, then along LIBPATH (";"-separated
// host directories), then in the data directory; a name without an
// extension gets ".dll".  Handles are checked against the modules this
// layer loaded, so a stale or made-up handle is refused with 6.
#include "host_internal.h"

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kModules = 256;

struct Loaded {
    void *dl;
    uint32_t count;
};

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
Loaded g_modules[kModules];

bool is_file(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// name in a Linux directory: the path into out when the file is there.
bool in_linux_dir(const char *dir, const char *name, char *out, size_t cb) {
    char host[PATH_MAX];
    if (snprintf(host, sizeof host, "%s/%s", dir, name) >= int(sizeof host)) return false;
    if (is_file(host)) {
        snprintf(out, cb, "%s", host);
        return true;
    }
    // Another case of the same name.
    if (strlen(host) >= ZH_MAX_PATH && host[0] != '/') return false;
    char folded[PATH_MAX];
    snprintf(folded, sizeof folded, "%s", host);
    if (zh::fold_missing(folded) && is_file(folded)) {
        snprintf(out, cb, "%s", folded);
        return true;
    }
    return false;
}

bool in_host_dir(const char *dir, size_t n, const char *name, char *out, size_t cb) {
    char host[ZH_MAX_PATH + 8], path[PATH_MAX];
    if (n == 0 || n >= ZH_MAX_PATH) return false;
    memcpy(host, dir, n);
    host[n] = 0;
    if (zh::map_name(host, path, sizeof path, true) != NO_ERROR) return false;
    return in_linux_dir(path, name, out, cb);
}

bool find_module(const char *name, char *out, size_t cb) {
    if (strpbrk(name, "\\/:")) {
        if (zh::map_name(name, out, cb, true) != NO_ERROR) return false;
        return is_file(out);
    }
    char program[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n > 0) {
        program[n] = 0;
        char *slash = strrchr(program, '/');
        if (slash) {
            *slash = 0;
            if (in_linux_dir(program[0] ? program : "/", name, out, cb)) return true;
        }
    }
    if (zh::each_search_dir(getenv("LIBPATH"),
                            [&](const char *dir, size_t n) { return in_host_dir(dir, n, name, out, cb); }))
        return true;
    const char *data = zh::data_dir();
    return data[0] && in_linux_dir(data, name, out, cb);
}

Loaded *slot_of(HMODULE module) {
    if (!module) return nullptr;
    for (Loaded &m : g_modules)
        if (m.count && uint32_t(reinterpret_cast<uintptr_t>(m.dl)) == module) return &m;
    return nullptr;
}

}  // namespace

extern "C" {

/* DosLoadModule */
APIRET DosLoadModule(char *fail_name, uint32_t cb_fail, const char *name, HMODULE *module) {
    if (!name || !*name || !module) return ERROR_INVALID_PARAMETER;
    if (strlen(name) >= ZH_MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    char file[ZH_MAX_PATH + 8];
    snprintf(file, sizeof file, "%s", name);
    const char *leaf = name;
    for (const char *p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') leaf = p + 1;
    if (!strchr(leaf, '.')) strcat(file, ".dll");
    char path[PATH_MAX];
    if (!find_module(file, path, sizeof path)) return ERROR_FILE_NOT_FOUND;
    void *dl = zh::whole_module(path) ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!dl) {
        if (fail_name && cb_fail) snprintf(fail_name, cb_fail, "%s", name);
        return ERROR_BAD_EXE_FORMAT;
    }
    zh::lock(&g_lock);
    Loaded *m = slot_of(uint32_t(reinterpret_cast<uintptr_t>(dl)));
    if (!m)
        for (Loaded &s : g_modules)
            if (!s.count) { m = &s; break; }
    APIRET rc = NO_ERROR;
    if (!m) {
        dlclose(dl);
        rc = ERROR_NOT_ENOUGH_MEMORY;
    } else {
        m->dl = dl;
        ++m->count;
        *module = uint32_t(reinterpret_cast<uintptr_t>(dl));
    }
    zh::unlock(&g_lock);
    return rc;
}

/* DosQueryProcAddr: by name (entries by ordinal do not exist). */
APIRET DosQueryProcAddr(HMODULE module, uint32_t ordinal, const char *name, void **entry) {
    if (!entry) return ERROR_INVALID_PARAMETER;
    zh::lock(&g_lock);
    Loaded *m = slot_of(module);
    void *dl = m ? m->dl : nullptr;
    zh::unlock(&g_lock);
    if (!dl) return ERROR_INVALID_HANDLE;
    if (!name || !*name) return ERROR_PROC_NOT_FOUND;
    void *p = dlsym(dl, name);
    if (!p) return ERROR_PROC_NOT_FOUND;
    *entry = p;
    return NO_ERROR;
}

/* DosFreeModule */
APIRET DosFreeModule(HMODULE module) {
    zh::lock(&g_lock);
    Loaded *m = slot_of(module);
    void *dl = nullptr;
    if (m) {
        dl = m->dl;
        if (--m->count == 0) m->dl = nullptr;
    }
    zh::unlock(&g_lock);
    if (!dl) return ERROR_INVALID_HANDLE;
    dlclose(dl);
    return NO_ERROR;
}

}  // extern "C"
