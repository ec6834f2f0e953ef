/* The fatal-exception report: each case faults in its own way; the report
 * on standard error must name the exception with its address and thread,
 * show the registers as they were (marker values placed with inline
 * assembly), and the process must end as Linux ends it for the fault.
 *
 * zeptest annotations: */
// zeptest: name=null_message args=null exit=139 stderr=access.violation.*0804[0-9A-F]{4}.*thread.0001
// zeptest: name=null_general args=null exit=139 stderr=EAX.=.12345678.*EBX.=.0BADF00D.*ECX.=.00C0FFEE.*EDX.=.00000000
// zeptest: name=null_pointers args=null exit=139 stderr=EDI.=.FEEDFACE.*ESI.=.CAFEBABE
// zeptest: name=null_segments args=null exit=139 stderr=CS.=.[0-9A-F]{4}.*CSLIM.=.FFFFFFFF.*DS.=.[0-9A-F]{4}.*DSLIM.=.FFFFFFFF
// zeptest: name=null_end args=null exit=139 stderr=End.of.the.exception.report
// zeptest: name=divide_message args=divide exit=136 stderr=integer.division.by.zero.*0804[0-9A-F]{4}.*thread.0001
// zeptest: name=divide_registers args=divide exit=136 stderr=EAX.=.00000007.*EBX.=.0BADF00D
// zeptest: name=library_caller args=library exit=139 stderr=called.from.address.0804[0-9A-F]{4}
// zeptest: name=handler_returns args=handler_returns exit=136 stdout=^handler.3.145$
// zeptest: name=handler_returns_report args=handler_returns exit=136 stderr=integer.division.by.zero
// zeptest: name=ignored args=ignored exit=139 stderr=access.violation
// zeptest: name=fpu_message args=fpu exit=136 stderr=floating-point.division.by.zero.*0804[0-9A-F]{4}
// zeptest: name=fpu_one args=fpu exit=136 stderr=register.[0-7]:.sign.[+],.exponent.3FFF,.mantissa.80000000.00000000
// zeptest: name=fpu_minus_two args=fpu exit=136 stderr=register.[0-7]:.sign.-,.exponent.4000,.mantissa.80000000.00000000
// zeptest: name=fpu_words args=fpu exit=136 stderr=Control.word.=.03[0-9A-F]2.*Tag.word.=.03FF
// zeptest: name=second_thread args=thread exit=139 stderr=access.violation.*thread.0002
// zeptest: name=nested args=nested exit=139 stderr=while.an.exception.handler.was.running
// zeptest: name=stack_overflow args=recursion exit=139 stderr=stack.cannot.grow.*thread.0001
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

static const double zero __attribute__((used)) = 0.0;

static void null_write(void) {
    __asm__ volatile("movl $0x12345678, %%eax\n\tmovl $0x0BADF00D, %%ebx\n\tmovl $0x00C0FFEE, %%ecx\n\t"
                     "movl $0xFEEDFACE, %%edi\n\tmovl $0xCAFEBABE, %%esi\n\txorl %%edx, %%edx\n\t"
                     "movl %%eax, (%%edx)"
                     : : : "eax", "ebx", "ecx", "edx", "esi", "edi", "memory");
}

static void divide(void) {
    __asm__ volatile("movl $7, %%eax\n\tmovl $0x0BADF00D, %%ebx\n\txorl %%edx, %%edx\n\txorl %%ecx, %%ecx\n\t"
                     "divl %%ecx"
                     : : : "eax", "ebx", "ecx", "edx");
}

/* 1.0, -2.0 and 1.0 on the stack, then a division by zero */
static void fpu(void) {
    __asm__ volatile("fld1\n\tfld1\n\tfadd %%st(0), %%st\n\tfchs\n\tfld1\n\tfdivl zero\n\tfwait" : : : "memory");
}

static void handler(int sig, int subcode) {
    char buf[24];
    th_write("handler ");
    th_write(th_num(sig, buf));
    th_write(" ");
    th_write(th_num(subcode, buf));
    th_write("\n");
}

static void faults_in_handler(int sig) {
    (void)sig;
    null_write();
}

static void thread_fault(void *arg) {
    (void)arg;
    null_write();
}

#pragma GCC diagnostic ignored "-Winfinite-recursion"
static int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = (char)depth;
    return recurse(depth + 1) + frame[0];
}

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "null") == 0) null_write();
    if (strcmp(mode, "divide") == 0) divide();
    if (strcmp(mode, "library") == 0) _ultoa(12345, (char *)16, 10);   /* a guarded library call */
    if (strcmp(mode, "handler_returns") == 0) {
        signal(SIGFPE, (_SigFunc)handler);
        divide();
    }
    if (strcmp(mode, "ignored") == 0) {
        signal(SIGSEGV, SIG_IGN);
        null_write();
    }
    if (strcmp(mode, "fpu") == 0) fpu();
    if (strcmp(mode, "thread") == 0) {
        _beginthread(thread_fault, 0, 65536, 0);
        for (;;) DosSleep(100);
    }
    if (strcmp(mode, "nested") == 0) {   /* a fault while the SIGFPE exception is handled */
        signal(SIGFPE, faults_in_handler);
        divide();
    }
    if (strcmp(mode, "recursion") == 0) return recurse(0);
    th_write("no fault\n");
    return 0;
}
