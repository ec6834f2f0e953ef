// _internal_err: the end of the process when the library's own
// bookkeeping fails.
#include <stdlib.h>
#include "runtime/crt.h"

/* _internal_err */
extern "C" void _internal_err(const char *function, int line) {
    char number[12];
    _ltoa(line, number, 10);
    const char *inserts[2] = {function, number};
    _PrintErrMsg(99, inserts, 2);
    _crt_set_flag(RG_ABNORMAL);
    _terminate(99);
}
