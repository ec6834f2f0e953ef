// os_internal.h - shared pieces of the operating-system services.
#pragma once

#include <stdint.h>
#include "runtime/crt.h"

// Failure reports: errno alone, or errno 60 with the host's code.  Both
// return -1 so that a function can `return os_fail(23);`.
inline int os_fail(int err) {
    _crt_set_errno(err);
    return -1;
}
inline int os_host_fail(uint32_t rc) {
    _crt_set_host_error(rc);
    return -1;
}

// Calendar time of a host time stamp (local time, through mktime), and
// the host stamp of a calendar time (through localtime).
long os_stamp_to_time(uint16_t date, uint16_t time);
void os_time_to_stamp(long t, uint16_t *date, uint16_t *time);

// Length of the multibyte character at s (at most 2 bytes): 1 or 2, 0 at
// the end, -1 when it is not valid.
int os_char_length(const char *s);
// True when every byte is a character of its own (the built-in map with no
// lead bytes): callers then need no os_char_length.
bool os_single_byte();

constexpr int kPathMax = 260;

// Raise the process's handle limit by 64 (after a host answer of "too
// many open files"): 0, or the host's code.
uint32_t os_raise_handle_limit();
