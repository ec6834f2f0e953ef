/* setjmp.h - non-local jumps.
 *
 * longjmp also unwinds the exception handlers registered since the setjmp
 * (each sees the unwinding flag) and restores the x87 control word, so a
 * signal handler may leave by longjmp. */
#ifndef _SETJMP_H
#define _SETJMP_H
#include <_zepdefs.h>

_ZEP_BEGIN
/* The caller's frame pointer, the return address, the stack pointer after
 * the return, EBX, EDI, ESI, the head of the thread's exception-handler
 * chain and the x87 control word. */
typedef int jmp_buf[8];

int setjmp(jmp_buf env);
void longjmp(jmp_buf env, int value) _ZEP_NORETURN;
_ZEP_END

/* POSIX and C99: audit.  No signal mask to keep: the forms that would save
 * or leave it are setjmp and longjmp themselves. */
typedef jmp_buf sigjmp_buf;
#define _setjmp(env) setjmp(env)
#define _longjmp(env, value) longjmp(env, value)
#define sigsetjmp(env, savemask) setjmp(env)
#define siglongjmp(env, value) longjmp(env, value)
#endif
