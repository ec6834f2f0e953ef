// Loadable modules for the locale subsystem: ZhModuleLoad, ZhModuleProc,
// ZhModuleFree over the dynamic loader.
//
// A handle is an index (plus one) into a table of loaded modules; the same
// Linux file loaded twice shares its slot and counts its loads, so the
// library can compare handles to tell modules apart.
#include "host_internal.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

constexpr uint32_t kMaxModules = 256;

struct ModuleSlot {
    void *dl;
    uint32_t loads;
};

ModuleSlot g_modules[kMaxModules];
pthread_mutex_t g_modules_lock = PTHREAD_MUTEX_INITIALIZER;

void copy_fail_name(char *out, uint32_t cb, const char *name) {
    if (!out || cb == 0) return;
    snprintf(out, cb, "%s", name ? name : "");
}

ModuleSlot *slot_of(HMODULE handle) {
    if (handle == 0 || handle > kMaxModules) return nullptr;
    ModuleSlot *s = &g_modules[handle - 1];
    return s->dl ? s : nullptr;
}

// Store dl in the slot that already holds it or in a free one.
APIRET enter(void *dl, HMODULE *handle) {
    uint32_t free_slot = kMaxModules;
    for (uint32_t i = 0; i < kMaxModules; ++i) {
        if (g_modules[i].dl == dl) {
            ++g_modules[i].loads;
            *handle = i + 1;
            return NO_ERROR;
        }
        if (!g_modules[i].dl && free_slot == kMaxModules) free_slot = i;
    }
    if (free_slot == kMaxModules) return ERROR_NOT_ENOUGH_MEMORY;
    g_modules[free_slot] = {dl, 1};
    *handle = free_slot + 1;
    return NO_ERROR;
}

bool read_at(int fd, void *buf, size_t n, off_t at) {
    return pread(fd, buf, n, at) == ssize_t(n);
}

// Whether the file is a whole 32-bit i386 shared object: the loader maps
// the segments straight from the file, so one cut short must be refused
// before it is mapped.
bool whole_module(const char *path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    Elf32_Ehdr eh;
    bool ok = fstat(fd, &st) == 0 && read_at(fd, &eh, sizeof eh, 0) &&
              memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 && eh.e_ident[EI_CLASS] == ELFCLASS32 &&
              eh.e_type == ET_DYN && eh.e_machine == EM_386 && eh.e_phentsize == sizeof(Elf32_Phdr) &&
              eh.e_phnum > 0 && eh.e_phnum < 64;
    uint64_t size = ok ? uint64_t(st.st_size) : 0;
    ok = ok && uint64_t(eh.e_phoff) + uint64_t(eh.e_phnum) * sizeof(Elf32_Phdr) <= size;
    ok = ok && uint64_t(eh.e_shoff) + uint64_t(eh.e_shnum) * eh.e_shentsize <= size;
    for (uint32_t i = 0; ok && i < eh.e_phnum; ++i) {
        Elf32_Phdr ph;
        ok = read_at(fd, &ph, sizeof ph, off_t(eh.e_phoff + i * sizeof ph));
        if (ok && (ph.p_type == PT_LOAD || ph.p_type == PT_DYNAMIC))
            ok = uint64_t(ph.p_offset) + ph.p_filesz <= size && ph.p_filesz <= ph.p_memsz;
    }
    close(fd);
    return ok;
}

}  // namespace

extern "C" {

/* ZhModuleLoad */
APIRET ZhModuleLoad(char *fail_name, uint32_t cb_fail, const char *name, HMODULE *handle) {
    if (!name || !handle) return ERROR_INVALID_PARAMETER;
    char path[PATH_MAX];
    APIRET rc = ZhMapPath(name, path, sizeof path);
    if (rc != NO_ERROR) {
        copy_fail_name(fail_name, cb_fail, name);
        return rc;
    }
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        copy_fail_name(fail_name, cb_fail, name);
        return ERROR_FILE_NOT_FOUND;
    }
    void *dl = whole_module(path) ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!dl) {
        copy_fail_name(fail_name, cb_fail, name);
        return ZH_MODULE_BAD_FORMAT;
    }
    pthread_mutex_lock(&g_modules_lock);
    rc = enter(dl, handle);
    pthread_mutex_unlock(&g_modules_lock);
    if (rc != NO_ERROR) {
        dlclose(dl);
        copy_fail_name(fail_name, cb_fail, name);
    }
    return rc;
}

/* ZhModuleProc */
APIRET ZhModuleProc(HMODULE handle, uint32_t ordinal, const char *name, void **address) {
    if (!address || ordinal != 0 || !name) return ERROR_INVALID_PARAMETER;
    pthread_mutex_lock(&g_modules_lock);
    ModuleSlot *s = slot_of(handle);
    void *dl = s ? s->dl : nullptr;
    pthread_mutex_unlock(&g_modules_lock);
    if (!dl) return ERROR_INVALID_HANDLE;
    void *p = dlsym(dl, name);
    if (!p) return ZH_MODULE_PROC_NOT_FOUND;
    *address = p;
    return NO_ERROR;
}

/* ZhModuleFree */
APIRET ZhModuleFree(HMODULE handle) {
    pthread_mutex_lock(&g_modules_lock);
    ModuleSlot *s = slot_of(handle);
    void *dl = nullptr;
    if (s) {
        dl = s->dl;
        if (--s->loads == 0) s->dl = nullptr;
    }
    pthread_mutex_unlock(&g_modules_lock);
    if (!s) return ERROR_INVALID_HANDLE;
    dlclose(dl);
    return NO_ERROR;
}

}  // extern "C"

extern "C" {

/* ZhLocalePath */
const char *ZhLocalePath(void) {
    static char dir[PATH_MAX + 16];
    static bool done;
    if (!done) {
        const char *data = zh::data_dir();
        struct stat st;
        if (data && *data) {
            snprintf(dir, sizeof dir, "%s/locale", data);
            if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) dir[0] = 0;
        }
        done = true;
    }
    return dir[0] ? dir : nullptr;
}

}  // extern "C"
