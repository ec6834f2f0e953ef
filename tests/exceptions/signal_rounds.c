/* Many rounds of an interrupt raised again while its handler runs: the
 * handler re-installs itself, raises the next interrupt and leaves, by
 * return or by longjmp, or acknowledges it first and then returns.  Every round is delivered once the previous
 * handler is gone, never nested inside it: the program ends normally after
 * 10,000 rounds, each handler runs at the same depth of the signal stack,
 * and no interrupt meets the default action. */
#include <excpt.h>
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include "harness.h"

enum { kRounds = 10000 };

static volatile int calls, nested, depth, way;
static volatile uintptr_t lowest, highest;
static jmp_buf back;

static void note_depth(void) {
    volatile char here;
    uintptr_t sp = (uintptr_t)&here;
    if (!lowest || sp < lowest) lowest = sp;
    if (sp > highest) highest = sp;
}

static void handler(int sig) {
    signal(sig, handler);   /* first: the next round may come at any time */
    if (depth++) nested++;
    note_depth();
    if (++calls < kRounds) ZhRaiseSignal(XCPT_SIGNAL_INTR);
    if (way == 2) DosAcknowledgeSignalException(XCPT_SIGNAL_INTR);   /* still not inside this one */
    depth--;
    if (way == 1) longjmp(back, calls);
}

int main(void) {
    static const char *const kWays[] = {"return", "longjmp", "acknowledge and return"};
    for (int w = 0; w < 3; ++w) {
        calls = nested = depth = 0;
        lowest = highest = 0;
        way = w;
        signal(SIGINT, handler);
        volatile int landings = 0;
        if (setjmp(back) == 0) ZhRaiseSignal(XCPT_SIGNAL_INTR);
        else landings++;
        th_write(kWays[w]);
        th_write("\n");
        CHECK_EQ(calls, kRounds);
        CHECK_EQ(nested, 0);
        CHECK(highest - lowest < 4096);
        if (w == 1) CHECK(landings >= 1);
        signal(SIGINT, SIG_DFL);
    }
    return TEST_DONE();
}
