// Directories and drives: _mkdir, _rmdir, _chdir, _chdrive, _getdrive,
// _getcwd, _getdcwd.
#include <stdlib.h>
#include <string.h>
#include <direct.h>
#include "os/os_internal.h"
#include "runtime/guard.h"

namespace {

// "X:\" and drive's current directory into buffer (or a new one).
char *current_dir(int drive, char *buffer, int size) {
    // Drives count from 1, so A is 1 and C is 3. Zero is turned into the current drive's number
    // first, because both the letter and the later host queries need a real number.
    if (drive == 0) {
        uint32_t disk, map;
        uint32_t rc = DosQueryCurrentDisk(&disk, &map);
        if (rc != 0) {
            _crt_set_host_error(rc);
            return nullptr;
        }
        drive = int(disk);
    }
    char *out = buffer;
    if (out) {
        // The prefix takes three bytes, so 4 is the least size that also leaves room for the
        // terminator.
        if (size < 4) {
            _crt_set_errno(2);
            return nullptr;
        }
    } else {
        uint32_t need = 0;
        // With no buffer and a length of 0 the host answers with the overflow code and puts the
        // length it needs in need; any other result gives nothing to size a block by.
        uint32_t rc = DosQueryCurrentDir(uint32_t(drive), nullptr, &need);
        if (rc != ERROR_BUFFER_OVERFLOW) {
            _crt_set_host_error(rc);
            return nullptr;
        }
        // A need of 10 gives 13 with the prefix; a larger size from the caller wins, and a smaller
        // one is raised.
        int cb = int(need) + 3;
        if (size > cb) cb = size;
        out = static_cast<char *>(malloc(size_t(cb)));
        if (!out) {
            _crt_set_errno(13);
            return nullptr;
        }
        size = cb;
    }
    out[0] = char('A' + drive - 1);
    out[1] = ':';
    out[2] = '\\';
    uint32_t cb = uint32_t(size - 3);
    uint32_t rc = DosQueryCurrentDir(uint32_t(drive), out + 3, &cb);
    if (rc == 0) return out;
    if (rc == ERROR_BUFFER_OVERFLOW) _crt_set_errno(2);
    else _crt_set_host_error(rc);
    // Only a block allocated here is freed; the caller's buffer remains the caller's, with the
    // prefix already written.
    if (!buffer) free(out);
    return nullptr;
}

// A missing path gives 23; every other host failure is folded into 24.
int directory_result(uint32_t rc) {
    if (rc == 0) return 0;
    return os_fail(rc == ERROR_PATH_NOT_FOUND ? 23 : 24);
}

}  // namespace

extern "C" {

/* _mkdir */
int _mkdir(const char *path) {
    CrtGuard guard;
    return directory_result(DosCreateDir(path, nullptr));
}

/* _rmdir */
int _rmdir(const char *path) {
    CrtGuard guard;
    return directory_result(DosDeleteDir(path));
}

/* _chdir */
int _chdir(const char *path) {
    CrtGuard guard;
    return DosSetCurrentDir(path) == 0 ? 0 : os_fail(23);
}

/* _chdrive */
int _chdrive(int drive) {
    CrtGuard guard;
    uint32_t rc = DosSetDefaultDisk(uint32_t(drive));
    return rc == 0 ? 0 : os_host_fail(rc);
}

/* _getdrive */
int _getdrive(void) {
    CrtGuard guard;
    uint32_t disk, map;
    return DosQueryCurrentDisk(&disk, &map) == 0 ? int(disk) : -1;
}

/* _getcwd */
char *_getcwd(char *buffer, int size) {
    CrtGuard guard;
    return current_dir(0, buffer, size);
}

/* _getdcwd */
char *_getdcwd(int drive, char *buffer, int size) {
    CrtGuard guard;
    return current_dir(drive, buffer, size);
}

}  // extern "C"
