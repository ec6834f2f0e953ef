// Opening streams: fopen, _fdopen and the openers they share
// (_OpenStream, _OpenByte, _Verify_Handle).
#include <stdlib.h>
#include <string.h>
#include "io/io.h"
#include "runtime/guard.h"

namespace {

// Builds streams from names or from handles that are already open. fopen and _fdopen take the
// stream-list lock and parse the mode, then _OpenStream or _Verify_Handle sets up the control
// block. For a name, the choice between a memory file and a host file is made under the
// memory-file directory lock, and _OpenByte does the host work. Each later step that fails must
// undo the earlier ones, so closing the handle and _FreeFCB follow the order in which things were
// acquired.
constexpr uint32_t kFullPathMax = 260;
char g_empty_name[1];

// Host access and open action of a stream's access bits.
void access_and_action(uint32_t access, uint32_t *host_access, uint32_t *action) {
    bool plus = access & ACC_PLUS;
    switch (access & (ACC_R | ACC_W | ACC_A)) {
    case ACC_R:
        *host_access = plus ? OPEN_ACCESS_READWRITE : OPEN_ACCESS_READONLY;
        *action = OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;
        return;
    case ACC_W:
        *host_access = plus ? OPEN_ACCESS_READWRITE : OPEN_ACCESS_WRITEONLY;
        *action = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
        return;
    // Appending asks for read access even without a plus, because cut_ctrlz must read the last
    // byte of a text file.
    case ACC_A:
        *host_access = OPEN_ACCESS_READWRITE;
        *action = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;
        return;
    default:
        _internal_err("_OpenByte", 1);
    }
}

// A text stream opened for appending or update loses a trailing Ctrl-Z.
int cut_ctrlz(FCB *f) {
    uint32_t pos, got;
    // The seek leaves pos at the last byte, which is also the file's length without it: for 100
    // bytes pos is 99, and setting that size drops just the Ctrl-Z. Only one is removed.
    uint32_t rc = DosSetFilePtr(f->handle, -1, FILE_END, &pos);
    if (rc == ERROR_NEGATIVE_SEEK) return 0;   // empty file
    char c = 0;
    if (rc == 0) rc = DosRead(f->handle, &c, 1, &got);
    if (rc == 0 && got == 1 && c == 0x1A) {
        rc = DosSetFileSize(f->handle, pos);
        if (rc == 0) f->oflags |= OF_CTRLZ_CUT;
    }
    if (rc == 0) return 0;
    _crt_set_host_error(rc);
    return 1;
}

// Place a disk file's position for its mode and cache it.
uint32_t place(FCB *f) {
    // The position of a device is not set or cached.
    if (f->flags & FL_DEVICE) return 0;
    return DosSetFilePtr(f->handle, 0, (f->access & ACC_A) ? FILE_END : FILE_BEGIN, &f->cached_pos);
}

}  // namespace

int _OpenByte(FCB *f, uint8_t sharing) {
    uint32_t mode = OPEN_FLAGS_FAIL_ON_ERROR | OPEN_FLAGS_NOINHERIT;
    mode |= sharing == SHARE_NONE ? OPEN_SHARE_DENYREADWRITE : sharing == SHARE_ALL ? OPEN_SHARE_DENYNONE
                                                                                     : OPEN_SHARE_DENYWRITE;
    if (f->flags & FL_WRITETHRU) mode |= OPEN_FLAGS_WRITE_THROUGH;
    uint32_t host_access, action;
    access_and_action(f->access, &host_access, &action);
    mode |= host_access;

    char *full = static_cast<char *>(malloc(kFullPathMax));
    if (!full) {
        _crt_set_errno(13);
        return 1;
    }
    uint32_t rc = DosQueryPathInfo(f->filename, FIL_QUERYFULLNAME, full, kFullPathMax);
    if (rc != 0) {
        free(full);
        // As the full-path service reports them: 2 too long, 4 not a name.
        if (rc == ERROR_BUFFER_OVERFLOW || rc == ERROR_FILENAME_EXCED_RANGE) _crt_set_errno(2);
        else if (rc == ERROR_INVALID_NAME) _crt_set_errno(4);
        else _crt_set_host_error(rc);
        return 1;
    }
    // An empty name is the static g_empty_name and must not be freed. From here the stream owns
    // the full path, so later failures leave it to _FreeFCB.
    if (*f->filename) free(f->filename);
    f->filename = full;

    uint32_t taken;
    rc = DosOpen(full, &f->handle, &taken, 0, FILE_NORMAL, action, mode, nullptr);
    // The process has run out of handles: raise its limit by 64 and try once more. If the limit
    // cannot be raised, the original error is reported.
    if (rc == ERROR_TOO_MANY_OPEN_FILES) {
        int32_t delta = 64;
        uint32_t limit;
        if (DosSetRelMaxFH(&delta, &limit) != 0) {
            _crt_set_host_error(ERROR_TOO_MANY_OPEN_FILES);
            return 1;
        }
        rc = DosOpen(full, &f->handle, &taken, 0, FILE_NORMAL, action, mode, nullptr);
    }
    if (rc != 0) {
        if (rc == ERROR_SHARING_VIOLATION) _crt_set_errno(9);
        else if (rc == ERROR_OPEN_FAILED) _crt_set_errno(10);
        else _crt_set_host_error(rc);
        return 1;
    }
    // A file that was already there and opened as it stood must not be treated as temporary.
    if (taken == FILE_EXISTED) f->flags &= ~FL_TEMP;
    _test_handle(f);
    int failed = 0;
    if (f->text && !(f->flags & FL_DEVICE) && (f->access & (ACC_A | ACC_PLUS))) failed = cut_ctrlz(f);
    // Comes after cut_ctrlz, which moves the pointer and may shorten the file, so that the cached
    // position is the final one.
    if (!failed && (rc = place(f)) != 0) {
        _crt_set_host_error(rc);
        failed = 1;
    }
    if (failed) DosClose(f->handle);
    return failed;
}

FCB *_OpenStream(const char *name, ModeSpec *ms, int temporary, FCB *reuse) {
    NameSpec ns;
    // _Fnprs refuses an empty name, so the same defaults are filled in here by hand.
    if (!*name) {
        ns = NameSpec{nullptr, kStreamBufSize, 0, SHARE_READ, NS_LRECL_DEF | NS_BLKSIZE_DEF, g_empty_name};
    } else if (_Fnprs(name, &ns, 1) != 0) {
        return nullptr;
    }
    FCB *f = reuse;
    // Until _InitFCB succeeds the strings still belong to this function; afterwards _FreeFCB deals
    // with them.
    if (_InitFCB(&f, &ns, ms) != 0) {
        free(ns.ddname);
        if (ns.filename && *ns.filename) free(ns.filename);
        return nullptr;
    }
    if (temporary) f->flags |= FL_TEMP;
    int keep = reuse ? 1 : 0;
    // Held from the lookup until a memory file is opened or created. Otherwise two openers of one
    // name could both miss it and create it twice.
    uint32_t rc = _io_lock(&_crt_globals.memfile_dir_lock);
    if (rc != 0) {
        _crt_set_host_error(rc);
        _FreeFCB(f, keep);
        return nullptr;
    }
    MemFile *mem = nullptr;
    if (f->kind != KIND_HANDLE) {
        mem = _CheckIfMem(f->filename);
        // With no kind requested, the name of an existing memory file selects that file; otherwise
        // the stream goes to the host.
        if (f->kind == KIND_UNDECIDED) f->kind = mem ? KIND_MEMORY : KIND_HANDLE;
        if (f->kind == KIND_MEMORY) {
            f->buffering = BUF_NONE;
            f->bufsize = 0;
        }
    }
    int failed;
    if (f->kind == KIND_HANDLE) {
        _io_unlock(&_crt_globals.memfile_dir_lock, "_OpenStream");
        failed = _OpenByte(f, ns.sharing);
        // _OpenByte closes the handle on its own failures, so only a failed buffer needs the close
        // here.
        if (!failed && f->bufsize && _InitBuf(f) != 0) {
            DosClose(f->handle);
            failed = 1;
        }
    } else {
        failed = _OpenMemory(f, mem);
        _io_unlock(&_crt_globals.memfile_dir_lock, "_OpenStream");
        if (!failed) {
            // Appending streams start here too; _io_mem_write moves them to the end at each write.
            f->mem_block = f->mem->first;
            f->mem_offset = 0;
        }
    }
    if (failed) {
        _FreeFCB(f, keep);
        return nullptr;
    }
    return f;
}

FCB *_Verify_Handle(uint32_t handle, ModeSpec *ms) {
    if (ms->kind == KIND_MEMORY) {
        _crt_set_errno(3);
        return nullptr;
    }
    // A handle always means a host file, so an explicit memory type was refused above and an
    // undecided kind is settled now.
    ms->kind = KIND_HANDLE;
    uint32_t state;
    if (DosQueryFHState(handle, &state) != 0) {
        _crt_set_errno(43);
        return nullptr;
    }
    NameSpec ns{nullptr, kStreamBufSize, 0, SHARE_READ, NS_LRECL_DEF | NS_BLKSIZE_DEF, g_empty_name};
    FCB *f = nullptr;
    if (_InitFCB(&f, &ns, ms) != 0) return nullptr;
    f->kind = KIND_HANDLE;
    f->handle = handle;
    // The low three bits of the handle state hold its access mode.
    uint32_t host = state & 7;
    bool ro = host == OPEN_ACCESS_READONLY, wo = host == OPEN_ACCESS_WRITEONLY, rw = host == OPEN_ACCESS_READWRITE;
    bool append = _io_hflags_test(int(handle), HF_APPEND);
    bool plus = ms->access & ACC_PLUS, ok;
    // The mode may not ask for more than the handle allows. A plus needs a read-write handle, so
    // "r+" on a write-only one gives 43. A handle marked HF_APPEND refuses w, w+ and r+ but
    // accepts a, and plain r if it can be read.
    switch (ms->access & (ACC_R | ACC_W | ACC_A)) {
    case ACC_R: ok = plus ? rw && !append : !wo; break;
    case ACC_W: ok = plus ? rw && !append : !ro && !append; break;
    default: ok = plus ? rw : !ro; break;
    }
    if (!ok) {
        _crt_set_errno(43);
        _FreeFCB(f, 0);
        return nullptr;
    }
    _test_handle(f);
    // Failures from here on free the stream without a DosClose, since the handle was opened by the
    // caller.
    uint32_t rc = place(f);
    if (rc != 0) {
        _crt_set_host_error(rc);
        _FreeFCB(f, 0);
        return nullptr;
    }
    if (f->bufsize && _InitBuf(f) != 0) {
        _FreeFCB(f, 0);
        return nullptr;
    }
    if (_io_hflags_test(int(handle), HF_CTRLZ_CUT)) f->oflags |= OF_CTRLZ_CUT;
    return f;
}

namespace {

// fopen's and _fdopen's mode check and the stream-list lock: the lock, or
// null with errno set (3 for a null mode).
LibSem *lock_for_open(const char *mode) {
    if (_io_is_null(mode)) {
        _crt_set_errno(3);
        return nullptr;
    }
    // The caller receives the lock held and must release it.
    return _io_lock_list();
}

}  // namespace

extern "C" {

/* fopen */
FILE *fopen(const char *name, const char *mode) {
    CrtGuard guard;
    if (_io_is_null(name) || !*name) {
        _crt_set_errno(4);
        return nullptr;
    }
    LibSem *list = lock_for_open(mode);
    if (!list) return nullptr;
    ModeSpec ms;
    // A bad mode skips the opening with errno set by _Fmprs, and still passes through the unlock
    // below.
    FCB *f = _Fmprs(mode, &ms) == 0 ? _OpenStream(name, &ms, 0, nullptr) : nullptr;
    _io_unlock(list, "fopen");
    return f;
}

/* _fdopen */
FILE *_fdopen(int handle, const char *mode) {
    CrtGuard guard;
    LibSem *list = lock_for_open(mode);
    if (!list) return nullptr;
    ModeSpec ms;
    FCB *f = _Fmprs(mode, &ms) == 0 ? _Verify_Handle(uint32_t(handle), &ms) : nullptr;
    _io_unlock(list, "fdopen");
    return f;
}

}  // extern "C"
