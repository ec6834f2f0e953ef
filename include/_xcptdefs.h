/* _xcptdefs.h - the exception codes, flags and dispositions shared by the
 * library's public excpt.h and the host layer's interface (macros only, so
 * that both compilation domains can include it). */
#ifndef _XCPTDEFS_H
#define _XCPTDEFS_H
#define XCPT_CONTINUE_SEARCH 0x00000000u
#define XCPT_CONTINUE_EXECUTION 0xFFFFFFFFu

/* report flags */
#define EH_NONCONTINUABLE 0x01u   /* continuing is refused */
#define EH_UNWINDING 0x02u        /* the record is being unwound */
#define EH_EXIT_UNWIND 0x04u      /* ... because the thread or process ends */
#define EH_NESTED_CALL 0x10u      /* raised while a handler of this thread ran */

/* exception codes */
#define XCPT_GUARD_PAGE_VIOLATION 0x80000001u
#define XCPT_UNABLE_TO_GROW_STACK 0x80010001u
#define XCPT_ACCESS_VIOLATION 0xC0000005u       /* params: access kind, address */
#define XCPT_IN_PAGE_ERROR 0xC0000006u          /* params: address */
#define XCPT_ILLEGAL_INSTRUCTION 0xC000001Cu
#define XCPT_INVALID_LOCK_SEQUENCE 0xC000001Du
#define XCPT_NONCONTINUABLE_EXCEPTION 0xC0000024u
#define XCPT_INVALID_DISPOSITION 0xC0000025u
#define XCPT_UNWIND 0xC0000026u
#define XCPT_BAD_STACK 0xC0000027u
#define XCPT_INVALID_UNWIND_TARGET 0xC0000028u
#define XCPT_ARRAY_BOUNDS_EXCEEDED 0xC0000093u
#define XCPT_FLOAT_DENORMAL_OPERAND 0xC0000094u
#define XCPT_FLOAT_DIVIDE_BY_ZERO 0xC0000095u
#define XCPT_FLOAT_INEXACT_RESULT 0xC0000096u
#define XCPT_FLOAT_INVALID_OPERATION 0xC0000097u
#define XCPT_FLOAT_OVERFLOW 0xC0000098u
#define XCPT_FLOAT_STACK_CHECK 0xC0000099u
#define XCPT_FLOAT_UNDERFLOW 0xC000009Au
#define XCPT_INTEGER_DIVIDE_BY_ZERO 0xC000009Bu
#define XCPT_INTEGER_OVERFLOW 0xC000009Cu
#define XCPT_PRIVILEGED_INSTRUCTION 0xC000009Du
#define XCPT_DATATYPE_MISALIGNMENT 0xC000009Eu
#define XCPT_BREAKPOINT 0xC000009Fu
#define XCPT_SINGLE_STEP 0xC00000A0u
#define XCPT_PROCESS_TERMINATE 0xC0010001u      /* the report of an exit unwind */
#define XCPT_ASYNC_PROCESS_TERMINATE 0xC0010002u /* another thread ends the process */
#define XCPT_SIGNAL 0xC0010003u                 /* params: signal kind */

/* first parameter of an access violation */
#define XCPT_UNKNOWN_ACCESS 0x00u
#define XCPT_READ_ACCESS 0x01u
#define XCPT_WRITE_ACCESS 0x02u
#define XCPT_EXECUTE_ACCESS 0x04u
#define XCPT_SPACE_ACCESS 0x08u    /* the address is not the problem: a selector or privilege */

/* signal kinds of XCPT_SIGNAL: SIGINT, SIGTERM and SIGQUIT of Linux */
#define XCPT_SIGNAL_INTR 1u
#define XCPT_SIGNAL_KILLPROC 3u
#define XCPT_SIGNAL_BREAK 4u

/* context flags: which groups of the context record are valid */
#define CONTEXT_CONTROL 0x01u        /* ebp, esp, eip, eflags, cs, ss */
#define CONTEXT_INTEGER 0x02u        /* eax, ebx, ecx, edx, esi, edi */
#define CONTEXT_SEGMENTS 0x04u       /* ds, es, fs, gs */
#define CONTEXT_FLOATING_POINT 0x08u /* fp */
#endif
