// strtok, with the position kept per thread.
#include <string.h>
#include "runtime/crt.h"
#include "runtime/guard.h"

extern "C" {

/* strtok */
char *strtok(char *s, const char *delims) {
    CrtGuard guard;
    CrtLocalData *data = _CrtGetLocalData();
    if (!s) s = data->strtok_pos;
    if (!s) return nullptr;
    s += strspn(s, delims);
    if (!*s) {
        data->strtok_pos = s;
        return nullptr;
    }
    char *end = s + strcspn(s, delims);
    if (*end) *end++ = 0;
    data->strtok_pos = end;
    return s;
}

}  // extern "C"
