/* The host's handler chain: registration and removal, software exceptions
 * and the context their handlers change, unwinding to a record, nested
 * exceptions, the signal focus. */
#include "harness.h"

#define PROGRAM_CODE 0xE0000010u
#define INNER_CODE 0xE0000011u

/* ---- registration ------------------------------------------------------- */
static char trace[16];
static int trace_len;
static void reset_trace(void) { trace_len = 0, trace[0] = 0; }
static void note(char c) {
    if (trace_len < 15) trace[trace_len++] = c, trace[trace_len] = 0;
}

struct record {                  /* a registration with a name */
    HostRegistration reg;
    char name;
};

static uint32_t named(HostExceptionReport *r, HostRegistration *g, HostContext *c, void *d) {
    (void)c, (void)d;
    char name = ((struct record *)g)->name;
    note((r->flags & EH_UNWINDING) ? (char)(name - 'A' + 'a') : name);   /* lower case: unwound */
    return XCPT_CONTINUE_SEARCH;
}

static uint32_t takes_program_code(HostExceptionReport *r, HostRegistration *g, HostContext *c, void *d) {
    (void)g, (void)d;
    if (r->code != PROGRAM_CODE) return XCPT_CONTINUE_SEARCH;
    note('T');
    c->eax = 77;                 /* DosRaiseException returns it */
    c->esi = 0x5555;
    return XCPT_CONTINUE_EXECUTION;
}

static void chain_order(void) {
    struct record a = {{0, named}, 'A'}, b = {{0, named}, 'B'};
    HostRegistration t = {0, takes_program_code};
    CHECK_EQ(DosSetExceptionHandler(0), ERROR_INVALID_PARAMETER);
    CHECK_EQ(DosSetExceptionHandler(&t), 0);
    CHECK_EQ(DosSetExceptionHandler(&a.reg), 0);
    CHECK_EQ(DosSetExceptionHandler(&b.reg), 0);
    reset_trace();
    HostExceptionReport r = {PROGRAM_CODE, 0, 0, 0, 0, {0}};
    uint32_t rc, esi;
    /* ESI is callee-saved: the handler's value must arrive here */
    __asm__ volatile("pushl %%esi\n\tmovl $1, %%esi\n\tpushl %2\n\tcall DosRaiseException\n\t"
                     "addl $4, %%esp\n\tmovl %%esi, %1\n\tpopl %%esi"
                     : "=a"(rc), "=D"(esi) : "r"(&r) : "ecx", "edx", "memory");
    CHECK_STR(trace, "BAT");     /* newest first, until one continues */
    CHECK_EQ(rc, 77);
    CHECK_EQ(esi, 0x5555);
    CHECK(r.address != 0);       /* the host fills in the place of the raise */
    CHECK(ZhThreadInfo()->exception_chain == &b.reg);
    /* removal of a record that is not at the head */
    CHECK_EQ(DosUnsetExceptionHandler(&a.reg), 0);
    CHECK(b.reg.prev == &t);
    CHECK_EQ(DosUnsetExceptionHandler(&a.reg), ERROR_INVALID_PARAMETER);
    CHECK_EQ(DosUnsetExceptionHandler(&b.reg), 0);
    CHECK_EQ(DosUnsetExceptionHandler(&t), 0);
}

/* ---- unwinding ---------------------------------------------------------- */
static void unwinding(void) {
    void *head = ZhThreadInfo()->exception_chain;
    struct record a = {{0, named}, 'A'}, b = {{0, named}, 'B'}, c = {{0, named}, 'C'};
    DosSetExceptionHandler(&a.reg);
    DosSetExceptionHandler(&b.reg);
    DosSetExceptionHandler(&c.reg);
    reset_trace();
    struct record stranger = {{0, named}, 'S'};
    CHECK_EQ(DosUnwindException(&stranger.reg, 0, 0), ERROR_INVALID_PARAMETER);
    CHECK_STR(trace, "");        /* nothing unwound for a record not on the chain */
    CHECK_EQ(DosUnwindException(&a.reg, 0, 0), 0);
    CHECK_STR(trace, "cb");      /* the records above the target, newest first */
    CHECK(ZhThreadInfo()->exception_chain == &a.reg);

    /* with a resume address: continues there, the stack as after the call */
    DosSetExceptionHandler(&b.reg);
    reset_trace();
    int resumed;
    __asm__ volatile("pushl $0\n\tpushl $1f\n\tpushl %1\n\tcall DosUnwindException\n\t"
                     "addl $12, %%esp\n\tmovl $0, %0\n\tjmp 2f\n"
                     "1:\taddl $12, %%esp\n\tmovl $1, %0\n2:"
                     : "=r"(resumed) : "r"(&a.reg) : "eax", "ecx", "edx", "memory");
    CHECK_EQ(resumed, 1);
    CHECK_STR(trace, "b");
    CHECK_EQ(DosUnwindException(head, 0, 0), 0);
    CHECK_STR(trace, "ba");
    CHECK(ZhThreadInfo()->exception_chain == head);
}

/* ---- nesting -------------------------------------------------------------- */
static HostExceptionReport *outer_report;
static uint32_t inner_flags, outer_flags;
static HostExceptionReport *inner_nested;

static uint32_t raises_inside(HostExceptionReport *r, HostRegistration *g, HostContext *c, void *d) {
    (void)g, (void)c, (void)d;
    if (r->flags & EH_UNWINDING) return XCPT_CONTINUE_SEARCH;
    if (r->code == PROGRAM_CODE) {
        outer_report = r;
        outer_flags = r->flags;
        HostExceptionReport inner = {INNER_CODE, 0, 0, 0, 0, {0}};
        DosRaiseException(&inner);
        return XCPT_CONTINUE_EXECUTION;
    }
    if (r->code == INNER_CODE) {
        inner_flags = r->flags;
        inner_nested = r->nested;
        return XCPT_CONTINUE_EXECUTION;
    }
    return XCPT_CONTINUE_SEARCH;
}

static void nesting(void) {
    HostRegistration reg = {0, raises_inside};
    DosSetExceptionHandler(&reg);
    HostExceptionReport r = {PROGRAM_CODE, 0, 0, 0, 0, {0}};
    CHECK_EQ(DosRaiseException(&r), 0);
    CHECK(!(outer_flags & EH_NESTED_CALL));
    CHECK(inner_flags & EH_NESTED_CALL);
    CHECK(inner_nested == outer_report);
    CHECK(ZhThreadInfo()->exception_chain == &reg);   /* the dispatcher's records are gone */
    DosUnsetExceptionHandler(&reg);
}

/* ---- the signal focus ------------------------------------------------------- */
void _exception_procinit(void *matherr_routine);

static void focus(void) {
    uint32_t times = 99;
    /* the start-up code holds the focus once, and a second process
     * initialisation does not take it again */
    _exception_procinit(0);
    CHECK_EQ(DosSetSignalExceptionFocus(1, &times), 0);
    CHECK_EQ(times, 2);
    CHECK_EQ(DosSetSignalExceptionFocus(0, &times), 0);
    CHECK_EQ(times, 1);
    CHECK_EQ(DosAcknowledgeSignalException(2), ERROR_INVALID_PARAMETER);
    CHECK_EQ(DosAcknowledgeSignalException(XCPT_SIGNAL_INTR), 0);
    CHECK_EQ(ZhRaiseSignal(7), ERROR_INVALID_PARAMETER);
}

int main(void) {
    chain_order();
    unwinding();
    nesting();
    focus();
    return TEST_DONE();
}
