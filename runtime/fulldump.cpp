// _fullDump: a marker word for programs and debuggers; the library itself
// never reads or writes it.
#include <stdint.h>

extern "C" {
/* _fullDump */
uint32_t _fullDump = 1;
}
