// pthread_internal.h - what the two halves of the POSIX threads share.
#pragma once
#include <stdint.h>
#include "runtime/crt.h"

namespace zep_pthread {
// The calling thread's host identifier.
inline unsigned long self_id() { return *ZhThreadIdWord(); }

// One step of a wait: a few spins, then the processor given up, then
// millisecond sleeps.  `round` counts the steps taken.
inline void wait_step(unsigned &round) {
    ++round;
    if (round < 32) __builtin_ia32_pause();
    else if (round < 256) DosSleep(0);
    else DosSleep(1);
}
}  // namespace zep_pthread
