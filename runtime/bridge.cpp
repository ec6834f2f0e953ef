// The 16-bit call bridge (__QRTThunkProlog, __QRT3216), the flat and 16:16
// address converters, and the profiling hooks.
//
// This host has no 16-bit services: the console operations reach the host
// directly.  The stack prologue therefore never has to move the stack into
// a fresh 64 KiB tile; it only leaves the frame in the shape its callers
// rely on.  The call routine has no 16-bit target to reach and reports that
// in the result word, leaving the caller's stack untouched.
#include "runtime/crt.h"
#include "runtime/guard.h"

// __QRTThunkProlog(depth, argument bytes), called first by a routine that
// makes a 16-bit call.  Frame at entry: return address, depth, argument
// bytes, the routine's return address, its arguments.  It returns removing
// the depth, with the argument-bytes word replaced by the address of the
// slot holding the routine's return address; the routine ends by loading
// its stack pointer from that word and returning.  No register changes.
//
// __QRT3216, called with the bridge frame on the stack (zero word, 16:16
// target, argument bytes, the 16-bit arguments, the 56-byte save area):
// the result comes back in EAX as DX:AX, the stack as it was before the
// call.  Without a 16-bit target the result is ERROR_INVALID_FUNCTION.
//
// The profiling hooks return at once and change no register.
__asm__(R"(
        .text

/* __QRTThunkProlog */
        .globl  __QRTThunkProlog
        .type   __QRTThunkProlog, @function
        .p2align 4
__QRTThunkProlog:
        pushl   %eax
        leal    16(%esp), %eax      /* the routine's return-address slot */
        movl    %eax, 12(%esp)      /* into the third word of the frame */
        popl    %eax
        ret     $4                  /* remove the depth */
        .size   __QRTThunkProlog, .-__QRTThunkProlog

/* __QRT3216 */
        .globl  __QRT3216
        .type   __QRT3216, @function
        .p2align 4
__QRT3216:
        movl    $1, %eax            /* DX:AX = 0:ERROR_INVALID_FUNCTION */
        ret
        .size   __QRT3216, .-__QRT3216

/* _ProfileHook32 */
        .globl  _ProfileHook32
        .type   _ProfileHook32, @function
        .p2align 4
_ProfileHook32:
        ret
        .size   _ProfileHook32, .-_ProfileHook32

/* _ProfileHook16 */
        .globl  _ProfileHook16
        .type   _ProfileHook16, @function
        .p2align 4
_ProfileHook16:
        ret
        .size   _ProfileHook16, .-_ProfileHook16

/* _ProfileHookVAOptlink32 */
        .globl  _ProfileHookVAOptlink32
        .type   _ProfileHookVAOptlink32, @function
        .p2align 4
_ProfileHookVAOptlink32:
        ret
        .size   _ProfileHookVAOptlink32, .-_ProfileHookVAOptlink32

/* _ProfileThrow32 */
        .globl  _ProfileThrow32
        .type   _ProfileThrow32, @function
        .p2align 4
_ProfileThrow32:
        ret
        .size   _ProfileThrow32, .-_ProfileThrow32

/* _ProfileUnwind32 */
        .globl  _ProfileUnwind32
        .type   _ProfileUnwind32, @function
        .p2align 4
_ProfileUnwind32:
        ret
        .size   _ProfileUnwind32, .-_ProfileUnwind32
)");

namespace {

// A refused conversion: errno 60 with the host code; the null address.
uint32_t conversion_failed(uint32_t rc) {
    _crt_set_host_error(rc);
    return 0;
}

}  // namespace

extern "C" {

/* _DosFlatToSel */
unsigned long _DosFlatToSel(void *flat) {
    CrtGuard guard;
    uint32_t sel16;
    uint32_t rc = DosFlatToSel(reinterpret_cast<uint32_t>(flat), &sel16);
    return rc != 0 ? conversion_failed(rc) : sel16;
}

/* _DosSelToFlat */
void *_DosSelToFlat(unsigned long sel16) {
    CrtGuard guard;
    uint32_t flat;
    uint32_t rc = DosSelToFlat(uint32_t(sel16), &flat);
    return reinterpret_cast<void *>(rc != 0 ? conversion_failed(rc) : flat);
}

}  // extern "C"
