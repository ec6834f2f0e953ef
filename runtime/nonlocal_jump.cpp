// The library's internal non-local jump, _crt_setjmp and _crt_longjmp: as
// setjmp and longjmp, and the jump also unwinds the exception handlers
// registered since the setjmp and restores the x87 control word.
#include "runtime/exceptions.h"
#include "runtime/guard.h"

// _crt_setjmp stores the registers and the control word, then jumps to
// _crt_setjmp_chain with its own frame, which stores the chain head and
// returns 0 to the setjmp's caller.
//
// _crt_jump_resume(buffer, value) reinitialises the x87 unit, loads the
// saved control word, registers and stack, lets the host deliver the
// signals held back for the handlers the jump has left (ZhJumpLanded), and
// continues after the setjmp call with value.
__asm__(R"(
        .text
        .globl  _crt_setjmp
        .hidden _crt_setjmp
        .type   _crt_setjmp, @function
        .p2align 4
_crt_setjmp:
        movl    4(%esp), %eax
        movl    %ebp, 0(%eax)
        movl    (%esp), %ecx
        movl    %ecx, 4(%eax)
        leal    4(%esp), %ecx
        movl    %ecx, 8(%eax)
        movl    %ebx, 12(%eax)
        movl    %edi, 16(%eax)
        movl    %esi, 20(%eax)
        movl    $0, 28(%eax)
        fnstcw  28(%eax)
        jmp     _crt_setjmp_chain
        .size   _crt_setjmp, .-_crt_setjmp

        .hidden _crt_jump_resume
        .type   _crt_jump_resume, @function
        .p2align 4
_crt_jump_resume:
        movl    4(%esp), %edx
        movl    8(%esp), %eax
        fninit
        fldcw   28(%edx)
        movl    0(%edx), %ebp
        movl    12(%edx), %ebx
        movl    16(%edx), %edi
        movl    20(%edx), %esi
        movl    8(%edx), %esp
        pushl   4(%edx)                 /* where to continue */
        pushl   %eax                    /* the value */
        subl    $8, %esp
        call    _crt_jump_landed        /* held signals arrive here */
        addl    $8, %esp
        popl    %eax
        ret
        .size   _crt_jump_resume, .-_crt_jump_resume
)");

extern "C" void _crt_jump_resume(CrtJumpBuffer *buffer, int value) __attribute__((noreturn, visibility("hidden")));

// Called by _crt_jump_resume on the target's stack (whose alignment it does
// not know).
extern "C" __attribute__((visibility("hidden"), used, force_align_arg_pointer)) void _crt_jump_landed() {
    ZhJumpLanded();
}

extern "C" __attribute__((visibility("hidden"))) int _crt_setjmp_chain(CrtJumpBuffer *buffer) {
    buffer->chain = static_cast<HostRegistration *>(_crt_tib()->exception_chain);
    return 0;
}

extern "C" void _crt_longjmp(CrtJumpBuffer *buffer, int value) {
    if (_crt_tib()->exception_chain != buffer->chain && DosUnwindException(buffer->chain, nullptr, nullptr) != 0) {
        _PrintErrMsg(122, nullptr, 0);   // the handlers cannot be unwound
        _terminate(99);
    }
    _crt_jump_resume(buffer, value ? value : 1);
}
