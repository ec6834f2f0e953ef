// sysconf and getpagesize: the system values a portable program asks for.
// The handle limit is the host's current one; values the host does not
// keep are the library's fixed ones.
#include <errno.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>
#include "runtime/crt.h"

namespace {
constexpr long kPageSize = 4096;

long open_max() {
    int32_t delta = 0;
    uint32_t current = 0;
    APIRET rc = DosSetRelMaxFH(&delta, &current);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return -1;
    }
    return long(current);
}
}  // namespace

extern "C" {

/* sysconf */
long sysconf(int name) {
    switch (name) {
    case _SC_PAGESIZE: return kPageSize;
    case _SC_CLK_TCK: return CLOCKS_PER_SEC;
    case _SC_OPEN_MAX: return open_max();
    case _SC_NPROCESSORS_CONF:
    case _SC_NPROCESSORS_ONLN: return 1;  // the host does not say; one is always there
    case _SC_LINE_MAX: return LINE_MAX;
    case _SC_PATH_MAX: return PATH_MAX;
    }
    errno = EINVAL;
    return -1;
}

/* getpagesize */
int getpagesize(void) { return int(kPageSize); }

}  // extern "C"
