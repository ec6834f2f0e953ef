// input.h - the formatted input engine's records: the source context with
// its get and unget operations, and the conversion record.
#pragma once
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// Source kinds.
enum : int {
    kSourceString = 0,
    kSourceStream = 1,
    kSourceConsole = 2,
    kSourceWideString = 4  // the multibyte copy made by a wide function
};

struct InSource {
    int kind;
    const unsigned char *pos;    // kinds 0 and 4: the next byte
    const unsigned char *start;  // kind 4: the start of the string
    FILE *stream;                // kind 1
    int (*get_op)(InSource *s);           // next character 0-255, or -1 at the end
    void (*unget_op)(InSource *s, int c); // gives back one character (never -1)
    int64_t consumed;            // characters taken and not given back
    bool ended;                  // get has returned -1
};

inline int scan_get(InSource *s) {
    int c;
    if (s->pos) {  // a string: the next byte, or the end at its terminator
        c = *s->pos;
        if (c) {
            ++s->pos;
            ++s->consumed;
            return c;
        }
        s->ended = true;
        return -1;
    }
    c = s->get_op(s);
    if (c < 0) s->ended = true;
    else ++s->consumed;
    return c;
}

inline void scan_unget(InSource *s, int c) {
    if (c < 0) return;
    if (s->pos) --s->pos;
    else s->unget_op(s, c);
    --s->consumed;
}

// One conversion of the format.
struct ScanRecord {
    bool suppress;
    int32_t width;       // 2147483647 when none (1 for "c" and "C")
    int32_t arg;         // argument number, 0 when suppressed
    char size;           // 'h', 'l', 'L' or ' '; the C99 forms also 'H' ("hh"), 'q' ("ll", "j")
    char letter;         // '[' scanset, '^' negated scanset
    const char *set;     // scanset members
    int32_t set_length;
    int32_t ieee;
};

// The switch word's C99 bit: the size letters "hh", "ll", "j", "z", "t"
// (vscanf, vfscanf, vsscanf, beyond the library's own scanf family).
constexpr int kScanC99 = 2;

// What a conversion returns besides the characters it consumed.
constexpr int kScanMatchFail = -1;
constexpr int kScanInputFail = -2;
constexpr int kScanNotConversion = -3;

// Runs one conversion; target is the argument pointer (null when
// suppressed).  Characters consumed, or one of the values above.
int _scan_convert(InSource *s, const ScanRecord &r, void *target);

// The engine over a prepared source (the source's locks are the caller's).
int _scan_format(InSource *s, const char *format, va_list args, int ieee);

// A string source (kind 0 or 4).
void _scan_string_source(InSource *s, int kind, const char *text);
