// File services over Linux descriptors: a host file handle is the Linux
// descriptor number.  DosQueryHType, DosWrite and DosRead; opening, closing,
// positions and the rest of the family are in files_io.cpp.
#include "host_internal.h"
#include "raw_calls.h"

#include <sys/stat.h>
#include <unistd.h>

extern "C" {

/* DosQueryHType */
APIRET DosQueryHType(HFILE h, uint32_t *type, uint32_t *attr) {
    unsigned mode;
    if (zh::raw_file_type(int(h), &mode) != 0) return zh::from_errno(errno);
    uint32_t t = HANDTYPE_FILE, a = 0;
    if (S_ISCHR(mode)) {
        t = HANDTYPE_DEVICE;
        if (zh::raw_isatty(int(h))) a = 0x0003;  // console input and output device
    } else if (S_ISFIFO(mode) || S_ISSOCK(mode)) {
        t = HANDTYPE_PIPE;
    }
    if (type) *type = t;
    if (attr) *attr = a;
    return NO_ERROR;
}

/* DosWrite */
APIRET DosWrite(HFILE h, const void *buf, uint32_t cb, uint32_t *written) {
    if (h == 1 || h == 2) zh::console_flush();  // console text first, in the order written
    uint32_t done = 0;
    const char *p = static_cast<const char *>(buf);
    APIRET rc = NO_ERROR;
    while (done < cb) {
        ssize_t n = write(int(h), p + done, cb - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A full disk is a short write, as the host reports it.
            if (errno != ENOSPC && errno != EFBIG && errno != EDQUOT) rc = zh::from_errno(errno);
            break;
        }
        if (n == 0) break;
        done += uint32_t(n);
    }
    if (written) *written = done;
    return rc;
}

/* DosRead */
APIRET DosRead(HFILE h, void *buf, uint32_t cb, uint32_t *read_count) {
    ssize_t n;
    do n = read(int(h), buf, cb);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (read_count) *read_count = 0;
        return zh::from_errno(errno);
    }
    if (read_count) *read_count = uint32_t(n);
    return NO_ERROR;
}

}  // extern "C"
