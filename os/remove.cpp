// Deleting and renaming: remove, _unlink, rename, over disk files and the
// library's memory files (a name space of their own, looked up first).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <io.h>
#include "io/io.h"
#include "os/os_internal.h"
#include "runtime/guard.h"

namespace {

// errno of a failed delete or move.
int name_error(uint32_t rc) {
    switch (rc) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_FILENAME_EXCED_RANGE: return 23;
    case ERROR_ACCESS_DENIED: return 24;
    case ERROR_NOT_SAME_DEVICE: return 44;
    case ERROR_SHARING_VIOLATION: return 9;
    case ERROR_INVALID_NAME: return 4;   // a character the host refuses: an invalid name
    default: return 60;
    }
}

int report(uint32_t rc) {
    int err = name_error(rc);
    return err == 60 ? os_host_fail(rc) : os_fail(err);
}

// A name in its canonical form (_Fnprs); freed by the destructor.
struct ParsedName {
    NameSpec spec{};
    bool ok = false;
    explicit ParsedName(const char *name) { ok = _Fnprs(name, &spec, 0) == 0; }
    ~ParsedName() {
        if (!ok) return;
        free(spec.ddname);
        if (spec.filename && *spec.filename) free(spec.filename);
    }
    const char *name() const { return spec.filename; }
};

// What a memory-file step decided: the call is done (result), or the name
// is not a memory file and the disk is next.
enum class Memory { done, not_memory };

// The memory file of name with the directory lock and its own lock held;
// or null with nothing held and *step saying what follows: Memory::done
// (*result set) when a lock failed, Memory::not_memory when name is no
// memory file.
MemFile *hold_memory(const char *name, const char *who, Memory *step, int *result) {
    LibSem *dir = &_crt_globals.memfile_dir_lock;
    uint32_t rc = _io_lock(dir);
    if (rc != 0) {
        *result = os_host_fail(rc);
        *step = Memory::done;
        return nullptr;
    }
    MemFile *m = _CheckIfMem(name);
    if (!m) {
        _io_unlock(dir, who);
        *step = Memory::not_memory;
        return nullptr;
    }
    rc = _io_lock(&m->lock);
    if (rc != 0) {
        *result = os_host_fail(rc);
        _io_unlock(dir, who);
        *step = Memory::done;
        return nullptr;
    }
    return m;
}

Memory remove_memory(const char *name, int *result) {
    Memory step;
    MemFile *m = hold_memory(name, "remove", &step, result);
    if (!m) return step;
    if (m->open_count > 0) {
        _io_unlock(&m->lock, "remove");
        *result = os_fail(9);
    } else {
        _io_mem_delete(m);        // releases and closes the file's lock
        *result = 0;
    }
    _io_unlock(&_crt_globals.memfile_dir_lock, "remove");
    return Memory::done;
}

Memory rename_memory(const char *old_name, const char *new_name, int *result) {
    Memory step;
    MemFile *m = hold_memory(old_name, "rename", &step, result);
    if (!m) return step;
    LibSem *dir = &_crt_globals.memfile_dir_lock;
    char *copy = nullptr;
    if (m->open_count > 0) *result = os_fail(9);
    else if (_CheckIfMem(new_name)) *result = os_fail(16);
    else if (!(copy = strdup(new_name))) *result = os_fail(13);
    else {
        free(m->name);
        m->name = copy;
        *result = 0;
    }
    _io_unlock(&m->lock, "rename");
    _io_unlock(dir, "rename");
    return Memory::done;
}

int remove_file(const char *path) {
    if (!path || !*path) return os_fail(23);
    ParsedName parsed(path);
    if (!parsed.ok) return -1;          // errno 4 (or 13) from the parser
    int result;
    if (remove_memory(parsed.name(), &result) == Memory::done) return result;
    uint32_t rc = DosDelete(parsed.name());
    return rc == 0 ? 0 : report(rc);
}

// An existing name on disk refuses the rename: 0 when new_name is free.
int check_target(const char *new_name) {
    FILESTATUS3 info;
    uint32_t rc = DosQueryPathInfo(new_name, FIL_STANDARD, &info, sizeof info);
    if (rc == ERROR_TOO_MANY_OPEN_FILES) {
        if (os_raise_handle_limit() != 0) return os_host_fail(ERROR_TOO_MANY_OPEN_FILES);
        rc = DosQueryPathInfo(new_name, FIL_STANDARD, &info, sizeof info);
    }
    return rc == 0 ? os_fail(24) : 0;
}

int rename_file(const char *old_name, const char *new_name) {
    if (!old_name || !*old_name || !new_name || !*new_name) return os_fail(23);
    ParsedName from(old_name), to(new_name);
    if (!from.ok || !to.ok) return -1;
    int result;
    if (rename_memory(from.name(), to.name(), &result) == Memory::done) return result;
    if (check_target(to.name()) != 0) return -1;
    uint32_t rc = DosMove(from.name(), to.name());
    return rc == 0 ? 0 : report(rc);
}

}  // namespace

extern "C" {

/* remove */
int remove(const char *path) {
    CrtGuard guard;
    return remove_file(path);
}

/* _unlink */
int _unlink(const char *path) {
    CrtGuard guard;
    return remove_file(path);
}

/* rename */
int rename(const char *old_name, const char *new_name) {
    CrtGuard guard;
    return rename_file(old_name, new_name) == 0 ? 0 : 1;
}

}  // extern "C"
