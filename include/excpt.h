/* excpt.h - exception handling: the records the host passes to exception
 * handlers, the library's handlers, and the program's registered handlers.
 *
 * A handler is called with (report, registration, context, dispatcher) and
 * answers XCPT_CONTINUE_SEARCH or XCPT_CONTINUE_EXECUTION; with the latter
 * execution resumes from the context as the handler left it (registers,
 * stack pointer, x87 state).  Handlers added with _eh_add run, newest first,
 * before the library's own handling of an exception (signals, the fatal
 * report); their dispatcher argument is 0. */
#ifndef _EXCPT_H
#define _EXCPT_H
#include <_zepdefs.h>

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

_ZEP_BEGIN
typedef struct _ExceptionReport {
    unsigned int code;
    unsigned int flags;                   /* EH_* */
    struct _ExceptionReport *nested;      /* the report being handled when this one arose */
    void *address;                        /* where it happened */
    unsigned int param_count;
    unsigned int params[4];
} ExceptionReport;

typedef struct {
    unsigned short mantissa[4];           /* low word first */
    unsigned short exponent;              /* bit 15: sign */
} ExceptionFpRegister;

typedef struct {                          /* the x87 state in the FSAVE layout */
    unsigned int control;
    unsigned int status;                  /* bits 11..13: top of stack */
    unsigned int tag;                     /* two bits per physical register, 3 = empty */
    unsigned int ip_offset;
    unsigned int ip_selector;             /* bits 0..15 selector, 16..26 opcode */
    unsigned int operand_offset;
    unsigned int operand_selector;
    ExceptionFpRegister st[8];            /* ST(0) .. ST(7) */
} ExceptionFpState;

typedef struct {
    unsigned int flags;                   /* CONTEXT_* */
    unsigned int eax, ebx, ecx, edx, esi, edi;
    unsigned int ebp, esp, eip, eflags, cs, ss;
    unsigned int ds, es, fs, gs;
    ExceptionFpState fp;
} ExceptionContext;

typedef struct _ExceptionRegistration ExceptionRegistration;
typedef unsigned int (*ExceptionHandler)(ExceptionReport *report, ExceptionRegistration *registration,
                                         ExceptionContext *context, void *dispatcher);
struct _ExceptionRegistration {
    ExceptionRegistration *prev;
    ExceptionHandler handler;
};

/* The library's handlers.  _critlib_except serves the records of the
 * library's own critical-section guards only. */
unsigned int _Exception(ExceptionReport *, ExceptionRegistration *, ExceptionContext *, void *);
unsigned int _EXE_Exception(ExceptionReport *, ExceptionRegistration *, ExceptionContext *, void *);
unsigned int _Lib_excpt(ExceptionReport *, ExceptionRegistration *, ExceptionContext *, void *);
unsigned int _critlib_except(ExceptionReport *, ExceptionRegistration *, ExceptionContext *, void *);

/* Registered handlers: 0 added (removed), 1 no memory (not found), -1 the
 * list could not be locked (errno 60). */
int _eh_add(ExceptionHandler handler);
int _eh_del(ExceptionHandler handler);

/* Start-up: the program's matherr routine; the signal focus. */
void _exception_dllinit(void *matherr_routine);
void _exception_procinit(void *matherr_routine);

/* The program's code-range table: entries of three words (start, end
 * exclusive, routine code in the low half and flags in the high half:
 * bit 15 library routine, bit 14 math routine with a floating-point
 * fix-up, bit 13 routine without a stack frame). */
void *_mig_eib_store(void *begin, void *end);

/* Calls routine with (a, b, c) both in EAX, EDX, ECX and on the stack. */
int _callback_opt_sys(void *routine, int a, int b, int c);
_ZEP_END
#endif
