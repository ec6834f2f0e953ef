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

#include <_xcptdefs.h>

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

/* Calls routine with (a, b, c) both in EAX, EDX, ECX and on the stack and
 * returns its result. */
int _callback_opt_sys(int a, int b, int c, void *routine);
_ZEP_END
#endif
