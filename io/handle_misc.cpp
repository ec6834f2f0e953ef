// Handle bookkeeping: _close, _dup, _dup2, _setmode, _isatty.
#include "io/handle_ops.h"
#include "runtime/guard.h"

namespace {

// Closes, duplicates and classifies host handles, keeping their flag words in step. Both
// duplicating calls go through this helper, which on ERROR_TOO_MANY_OPEN_FILES raises the process
// limit by 64 and tries once more; if the raise is refused, the first code is returned.
uint32_t dup_with_limit(int h, HFILE *target) {
    // Kept for the retry, since the failed call may have changed *target.
    HFILE want = *target;
    uint32_t rc = DosDupHandle(HFILE(h), target);
    if (rc == ERROR_TOO_MANY_OPEN_FILES) {
        int32_t delta = 64;
        uint32_t limit;
        if (DosSetRelMaxFH(&delta, &limit) == 0) {
            *target = want;
            rc = DosDupHandle(HFILE(h), target);
        }
    }
    return rc;
}

}  // namespace

extern "C" {

/* _close */
int _close(int handle) {
    CrtGuard guard;
    if (DosClose(HFILE(handle)) != 0) {
        _crt_set_errno(43);
        return -1;
    }
    // Host handle numbers are reused; a stale word would pass text or append mode to the next
    // owner.
    _io_hflags_set(handle, 0);
    return 0;
}

/* _dup */
int _dup(int handle) {
    CrtGuard guard;
    HFILE target = 0xFFFFFFFFu;
    uint32_t rc = dup_with_limit(handle, &target);
    if (rc != 0) return _io_handle_error(rc, HandleOp::dup);
    _io_hflags_set(int(target), _io_hflags_get(handle));
    return int(target);
}

/* _dup2 */
int _dup2(int handle, int target) {
    CrtGuard guard;
    if (target < 0) {
        _crt_set_errno(43);
        return -1;
    }
    HFILE t = HFILE(target);
    uint32_t rc = dup_with_limit(handle, &t);
    if (rc != 0) return _io_handle_error(rc, HandleOp::dup);
    _io_hflags_set(target, _io_hflags_get(handle));
    return 0;
}

/* _setmode */
int _setmode(int handle, int mode) {
    CrtGuard guard;
    if (mode != 0x4000 && mode != 0x8000) {
        _crt_set_errno(36);
        return -1;
    }
    uint32_t type, attr;
    if (DosQueryHType(HFILE(handle), &type, &attr) != 0) {
        _crt_set_errno(43);
        return -1;
    }
    uint32_t old = _io_hflags_get(handle);
    // Only these bits survive; HF_DEVICE is worked out afresh and HF_TEXT follows mode. Old word
    // 0x06 (text, append) set to 0x8000 becomes 0x04, and 0x4000 is returned.
    uint32_t word = old & (HF_APPEND | HF_DEV_CTRLZ | HF_CTRLZ_CUT);
    if ((type & 0xFF) != HANDTYPE_FILE) word |= HF_DEVICE;
    if (mode == 0x4000) word |= HF_TEXT;
    _io_hflags_set(handle, word);
    return (old & HF_TEXT) ? 0x4000 : 0x8000;
}

/* _isatty */
int _isatty(int handle) {
    CrtGuard guard;
    uint32_t type, attr;
    return DosQueryHType(HFILE(handle), &type, &attr) == 0 && (type & 0xFF) == HANDTYPE_DEVICE ? 1 : 0;
}

}  // extern "C"
