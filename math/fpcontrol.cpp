// Control of the x87 unit: _control87, _clear87, _status87, _fpreset,
// _fpninit.
#include <float.h>
#include "math/fpcontrol.h"
#include "runtime/guard.h"

static_assert(CW_DEFAULT == kFpDefaultControl);

__thread uint16_t _fp_last_loaded __attribute__((tls_model("initial-exec")));

extern "C" {

/* _control87 */
unsigned int _control87(unsigned int new_cw, unsigned int mask) {
    CrtGuard guard;
    uint16_t old = _fp_control_word();
    if (mask != 0) _fp_load_control(uint16_t((new_cw & mask) | (old & ~mask)));
    return old;
}

/* _clear87 */
unsigned int _clear87(void) {
    CrtGuard guard;
    uint16_t sw;
    __asm__ volatile("fnstsw %0\n\tfnclex" : "=m"(sw) : : "memory");
    return sw;
}

/* _status87 */
unsigned int _status87(void) {
    CrtGuard guard;
    return _fp_status_word();
}

/* _fpreset */
void _fpreset(void) {
    // Unguarded: the entry routine calls it before start-up has made the
    // per-thread records the guard relies on.
    _fp_init();
    _fp_load_control(kFpDefaultControl);
}

/* _fpninit */
void _fpninit(void) {
    CrtGuard guard;
    _fp_init();
    _fp_last_loaded = kFpQuietControl;   // the unit's own word
}

}  // extern "C"
