// Message service (temporary: no message files yet).
#include "host_internal.h"
extern "C" APIRET DosGetMessage(const char *const *, uint32_t, char *, uint32_t, uint32_t, const char *, uint32_t *cb) {
    *cb = 0;
    return ERROR_FILE_NOT_FOUND;
}
