// output.h - the formatted output engine's records: conversion records,
// the argument table, and the output context with its put operation.
#pragma once
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// Target kinds.
enum : int {
    kTargetArray = 0,
    kTargetStream = 1,
    kTargetConsole = 3,
    kTargetWideArray = 4  // the multibyte intermediate of a wide function
};

// Conversion flags.
enum : uint32_t {
    kFlagLeft = 0x01,      // "-"
    kFlagPlus = 0x02,      // "+"
    kFlagBlank = 0x04,     // " "
    kFlagAlternate = 0x08, // "#"
    kFlagZero = 0x10,      // "0"
    kFlagGroup = 0x20      // "'"
};

// Argument type codes.
enum : int32_t {
    kArgNone = 0,
    kArgInt = 1,
    kArgShort = 2,
    kArgLong = 3,
    kArgUnsigned = 4,
    kArgUnsignedShort = 5,
    kArgUnsignedLong = 6,
    kArgDouble = 7,
    kArgLongDouble = 8,
    kArgWideChar = 10,
    kArgString = 11,
    kArgPointer = 12,
    kArgIntPointer = 13,
    kArgShortPointer = 14,
    kArgLongPointer = 15,
    kArgWideString = 16,
    // C99 forms (snprintf, vsnprintf) only:
    kArgLongLong = 17,            // "ll", "j"
    kArgUnsignedLongLong = 18,
    kArgSignedChar = 19,          // "hh"
    kArgUnsignedChar = 20,
    kArgLongLongPointer = 21,     // "%lln", "%jn"
    kArgCharPointer = 22          // "%hhn"
};

// The switch word of a call: bit 0 the IEEE switch; kFmtC99 adds C99's size
// letters ("hh", "ll", "j", "z", "t") and "%a"/"%A", for the C99 entry points
// beyond the library's own, whose printf family keeps its own letters.
constexpr int kFmtC99 = 2;

// One conversion of the format.
struct FormatRecord {
    uint32_t flags;
    int32_t width;          // 0 if none
    int32_t precision;      // -1 if none
    int32_t ieee;
    char size;              // 'h', 'l', 'L' or ' '; the C99 forms also 'H' ("hh") and 'q' ("ll", "j")
    char letter;
    int32_t width_arg;      // argument number of a "*" width, 0 if none
    int32_t precision_arg;  // argument number of a "*" precision, 0 if none
    int32_t value_arg;      // argument number of the value, 0 if none
    int32_t type;           // argument type code
    const char *start;      // the "%" in the format
    const char *end;        // after the conversion letter
};

struct FormatArg {
    int32_t type;
    union {
        int32_t i;
        uint32_t u;
        uint64_t q;         // kArgLongLong, kArgUnsignedLongLong
        void *p;
        long double x;
    };
};

// Where the text goes.  Array targets write straight into the array, with
// room bytes left for text (SIZE_MAX: no limit; the terminator always has
// its byte beyond room) while produced keeps counting; stream and console
// targets collect text in the staging buffer and drain it when full.
constexpr int kStageSize = 496;

struct OutContext {
    int kind;
    char *array;            // kinds 0 and 4: the next byte
    char *array_start;      // kinds 0 and 4: the first byte
    size_t room;            // kinds 0 and 4
    FILE *stream;           // kind 1
    char *stage;            // kinds 1 and 3
    int fill;
    int64_t produced;       // characters written so far
    int64_t counted;        // characters counted so far (what "%n" stores)
    int (*drain)(OutContext *c, const char *bytes, int length);  // kinds 1 and 3
};

// The put operation: count copies of fill before the text (count > 0) or
// -count copies after it (count < 0).  Returns length + |count|, or -1.
int _fmt_put_any(OutContext *c, const char *text, int length, int count, char fill);

// Short copies inline (two overlapping moves); longer ones through memcpy.
inline void _fmt_copy(char *to, const char *from, int n) {
    if (n >= 8) {
        if (n > 16) {
            __builtin_memcpy(to, from, size_t(n));
            return;
        }
        __builtin_memcpy(to, from, 8);
        __builtin_memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        __builtin_memcpy(to, from, 4);
        __builtin_memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (int i = 0; i < n; ++i) to[i] = from[i];
    }
}

// The common case inline: text alone into an array with room for it.
inline int _fmt_put(OutContext *c, const char *text, int length, int count, char fill) {
    if (count == 0 && c->produced + length < 0x7FFFFFFF) {
        if (c->stage) {
            if (length <= kStageSize - c->fill) {
                _fmt_copy(c->stage + c->fill, text, length);
                c->fill += length;
                c->produced += length;
                return length;
            }
        } else if (size_t(length) <= c->room) {
            _fmt_copy(c->array, text, length);
            c->array += length;
            c->room -= size_t(length);
            c->produced += length;
            return length;
        }
    }
    return _fmt_put_any(c, text, length, count, fill);
}

// Whether n more characters keep the count below the largest int; errno 2
// when they would not.  Checked before a conversion writes in several puts.
bool _fmt_fits(OutContext *c, int64_t n);

// Write out the staging buffer (kinds 1 and 3): 0 or -1.
int _fmt_flush(OutContext *c);

// Set up the context of a target: 0, or -1 (errno set) when the staging
// buffer cannot be allocated.  _fmt_close_target frees it again.
int _fmt_open_target(OutContext *c, int kind, void *target);
void _fmt_close_target(OutContext *c);

// A conversion's result besides a character count.
constexpr int kFmtFailed = -1;   // the output operation failed: the call fails
constexpr int kFmtMarker = -2;   // error marker: not counted, noted for the result

// Parses the conversion after the "%" at p into r (seq is the next
// argument number in sequence); returns the end of the conversion.
const char *_fmt_parse(const char *p, FormatRecord &r, int ieee, int &seq);

// The engine over a prepared context (the target's locks are the caller's):
// characters produced, or the values of __dofmto.
int _fmt_format(OutContext *c, const char *format, va_list args, int ieee);

// "%a" and "%A" (C99 forms): the value in hexadecimal with a binary exponent.
int _fmt_hexfloat(long double x, OutContext *c, const FormatRecord &r);

// Conversions other than floating point, with the value in arg (null for
// none).  Characters written, kFmtFailed or kFmtMarker.
int _fmt_convert(OutContext *c, const FormatRecord &r, const FormatArg *arg);


// The floating-point conversions ("e", "f", "g" and "F" with the IEEE
// switch); _floatfmt is the same for the compiler's own code.
int _fmt_float(long double value, OutContext *c, const FormatRecord &r);
extern "C" int _floatfmt(long double value, OutContext *c, const FormatRecord *r);
