// Opening handles: _open, _sopen, _creat.
#include <stdarg.h>
#include "io/handle_ops.h"
#include "runtime/guard.h"

namespace {

// Checks open flags, turns them into a DosOpen call and records the outcome in the handle's flag
// word. The entry points only gather arguments; open_handle validates them, opens the file,
// classifies the handle and may drop a final Ctrl-Z before it stores the flags that _read and
// _write consult later.
enum : uint32_t {
    OF_RDONLY = 4, OF_WRONLY = 1, OF_RDWR = 2, OF_APPEND = 0x08, OF_NOINHERIT = 0x80,
    OF_CREAT = 0x100, OF_TRUNC = 0x200, OF_EXCL = 0x400, OF_TEXT = 0x4000, OF_BINARY = 0x8000
};
constexpr uint32_t kPermRead = 0x100, kPermWrite = 0x080;

bool valid_flags(uint32_t flags, uint32_t sharing, uint32_t perm) {
    uint32_t access = flags & 7;
    // OF_RDONLY is 4, not 0, so flags with no access bit fail here, as do combined ones such as 1
    // | 2 = 3.
    if (access != OF_RDONLY && access != OF_WRONLY && access != OF_RDWR) return false;
    if (access == OF_RDONLY && ((flags & OF_TRUNC) || ((flags & OF_CREAT) && (flags & OF_EXCL)))) return false;
    if (sharing != 0x10 && sharing != 0x20 && sharing != 0x30 && sharing != 0x40) return false;
    if ((flags & OF_CREAT) && !(perm & (kPermRead | kPermWrite))) return false;
    if ((flags & OF_TEXT) && (flags & OF_BINARY)) return false;
    return true;
}

// The first match wins: with OF_CREAT, OF_EXCL outranks OF_TRUNC; without OF_CREAT, OF_EXCL has no
// effect.
uint32_t open_action(uint32_t flags) {
    bool create = flags & OF_CREAT, trunc = flags & OF_TRUNC, excl = flags & OF_EXCL;
    if (create && excl) return OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS;
    if (create && trunc) return OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
    if (create) return OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;
    if (trunc) return OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
    return OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;
}

// A text file that existed and is opened for update or append loses a
// trailing Ctrl-Z; true when one was removed.  Failures are ignored.
bool cut_trailing_ctrlz(HFILE h) {
    uint32_t pos, got;
    char c;
    bool cut = false;
    // pos is the offset of the last byte, so using it as the new size drops just that byte: in a
    // 10-byte file pos is 9. In an empty file the seek before the start fails and nothing is read.
    if (DosSetFilePtr(h, -1, FILE_END, &pos) == 0 && DosRead(h, &c, 1, &got) == 0 && got == 1 && c == 0x1A)
        cut = DosSetFileSize(h, pos) == 0;
    // The probe moved the pointer, so it is rewound whether or not a byte was cut.
    DosSetFilePtr(h, 0, FILE_BEGIN, &pos);
    return cut;
}

int open_handle(const char *name, uint32_t flags, uint32_t sharing, uint32_t perm) {
    if (!valid_flags(flags, sharing, perm)) {
        _crt_set_errno(36);
        return -1;
    }
    if (!name || !*name) {
        _crt_set_errno(23);
        return -1;
    }
    uint32_t access = flags & 7;
    // Text is the default: flags with neither OF_TEXT nor OF_BINARY open in text mode.
    bool text = !(flags & OF_BINARY);
    uint32_t host_access = access == OF_RDONLY ? 0 : access == OF_WRONLY ? 1 : 2;
    // Cutting a Ctrl-Z means reading the last byte, which a write-only host handle would refuse.
    if (access == OF_WRONLY && (flags & OF_APPEND) && text) host_access = 2;
    uint32_t mode = host_access | sharing | OPEN_FLAGS_FAIL_ON_ERROR;
    if (flags & OF_NOINHERIT) mode |= OPEN_FLAGS_NOINHERIT;
    // Permission 0x180 under a umask of 0x080 leaves no write bit, giving FILE_READONLY.
    uint32_t attribute = (perm & ~_crt_globals.umask & kPermWrite) ? FILE_NORMAL : FILE_READONLY;

    HFILE h;
    uint32_t action;
    uint32_t rc;
    // Repeats for as long as the host grants 64 more handles; a refused raise leaves rc at
    // ERROR_TOO_MANY_OPEN_FILES, which becomes errno 25.
    for (;;) {
        rc = DosOpen(name, &h, &action, 0, attribute, open_action(flags), mode, nullptr);
        if (rc != ERROR_TOO_MANY_OPEN_FILES) break;
        int32_t delta = 64;
        uint32_t limit;
        if (DosSetRelMaxFH(&delta, &limit) != 0) break;
    }
    if (rc != 0) {
        if (rc == ERROR_OPEN_FAILED) {
            _crt_set_errno((flags & OF_CREAT) && (flags & OF_EXCL) ? 16 : 23);
            return -1;
        }
        return _io_handle_error(rc, HandleOp::open);
    }
    uint32_t word = 0, type, attr;
    // A handle whose type can't be queried counts as a device. The cut stands last in the
    // condition because it changes the file: it must run only on a text file that already existed.
    if (DosQueryHType(h, &type, &attr) != 0 || (type & 0xFF) != HANDTYPE_FILE) word |= HF_DEVICE;
    else if (action == FILE_EXISTED && text && (access == OF_RDWR || (flags & OF_APPEND)) && cut_trailing_ctrlz(h))
        word |= HF_CTRLZ_CUT;
    if (text) word |= HF_TEXT;
    if (flags & OF_APPEND) word |= HF_APPEND;
    _io_hflags_set(int(h), word);
    return int(h);
}

}  // namespace

extern "C" {

/* _sopen */
int _sopen(const char *name, int flags, int sharing, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, sharing);
    int perm = va_arg(ap, int);
    va_end(ap);
    return open_handle(name, uint32_t(flags), uint32_t(sharing), uint32_t(perm));
}

/* _open */
int _open(const char *name, int flags, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, flags);
    int perm = va_arg(ap, int);
    va_end(ap);
    return open_handle(name, uint32_t(flags), 0x20, uint32_t(perm));
}

/* _creat */
int _creat(const char *name, int permission) {
    CrtGuard guard;
    return open_handle(name, OF_TEXT | OF_CREAT | OF_TRUNC | OF_RDWR, 0x20, uint32_t(permission));
}

}  // extern "C"
