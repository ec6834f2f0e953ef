// array_target.h - formatting into a character array.
#pragma once
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include "format/output.h"

constexpr size_t kUnbounded = SIZE_MAX;

// Formats into buf (kind 0, or 4 for a wide function's intermediate).  At
// most room bytes of text are stored, always followed by a terminating zero
// (room + 1 bytes in all); kUnbounded stores everything.  The result counts
// every character the format produces, stored or not, or is -1 for a null
// array or format and a failed conversion.  A bounded length (snprintf,
// vsnprintf) is this call with room = size - 1.
int _fmt_to_array(char *buf, size_t room, const char *format, va_list ap, int ieee, int kind);
