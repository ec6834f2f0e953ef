/* sched.h - giving up the processor. */
#ifndef _SCHED_H
#define _SCHED_H
#include <_zepdefs.h>
_ZEP_BEGIN
int sched_yield(void);
_ZEP_END
#endif
