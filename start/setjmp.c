/* setjmp and longjmp for programs: the jump also unwinds the exception
 * handlers registered since the setjmp and restores the x87 control word.
 * Buffer: ebp, return address, esp after the return, ebx, edi, esi, chain
 * head, control word.
 *
 * Both stay hidden inside the program: exported, they would take the place
 * of the C library's functions of the same names for the host layer. */
#include <setjmp.h>
#include <stdlib.h>
#include "zephost.h"

unsigned _PrintErrMsg(int number, const char *const *inserts, int count);

/* setjmp stores the registers and the control word, then jumps to
 * setjmp_chain with its own frame, which stores the chain head and returns
 * 0 to the caller of setjmp.  jump_resume(env, value) reloads the unit,
 * the registers and the stack, lets the host deliver the signals held back
 * for the handlers the jump has left (ZhJumpLanded), and continues after
 * that setjmp call. */
__asm__(
    "        .text\n"
    "        .globl  setjmp\n"
    "        .hidden setjmp\n"
    "        .type   setjmp, @function\n"
    "setjmp:\n"
    "        movl    4(%esp), %eax\n"
    "        movl    %ebp, 0(%eax)\n"
    "        movl    (%esp), %ecx\n"
    "        movl    %ecx, 4(%eax)\n"
    "        leal    4(%esp), %ecx\n"
    "        movl    %ecx, 8(%eax)\n"
    "        movl    %ebx, 12(%eax)\n"
    "        movl    %edi, 16(%eax)\n"
    "        movl    %esi, 20(%eax)\n"
    "        movl    $0, 28(%eax)\n"
    "        fnstcw  28(%eax)\n"
    "        jmp     setjmp_chain\n"
    "        .size   setjmp, .-setjmp\n"
    "        .type   jump_resume, @function\n"
    "jump_resume:\n"
    "        movl    4(%esp), %edx\n"
    "        movl    8(%esp), %eax\n"
    "        fninit\n"
    "        fldcw   28(%edx)\n"
    "        movl    0(%edx), %ebp\n"
    "        movl    12(%edx), %ebx\n"
    "        movl    16(%edx), %edi\n"
    "        movl    20(%edx), %esi\n"
    "        movl    8(%edx), %esp\n"
    "        pushl   4(%edx)\n"          /* where to continue */
    "        pushl   %eax\n"             /* the value */
    "        subl    $8, %esp\n"
    "        call    ZhJumpLanded\n"     /* held signals arrive here */
    "        addl    $8, %esp\n"
    "        popl    %eax\n"
    "        ret\n"
    "        .size   jump_resume, .-jump_resume\n");

void jump_resume(int *env, int value) __attribute__((noreturn));

__attribute__((used, noinline, noclone)) static int setjmp_chain(int *env) {
    env[6] = (int)ZhThreadInfo()->exception_chain;
    return 0;
}

/* longjmp */
__attribute__((visibility("hidden"))) void longjmp(jmp_buf env, int value) {
    HostRegistration *saved = (HostRegistration *)env[6];
    if (ZhThreadInfo()->exception_chain != saved && DosUnwindException(saved, 0, 0) != 0) {
        _PrintErrMsg(122, 0, 0); /* the handlers cannot be unwound */
        _terminate(99);
    }
    jump_resume(env, value ? value : 1);
}
