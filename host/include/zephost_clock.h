/* zephost_clock.h - host services: the clock in local time and the zone it follows.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_CLOCK_H
#define ZEPHOST_CLOCK_H

#endif
