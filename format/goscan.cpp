// __goscan: the formatted input engine.  It walks the format once, taking
// input one character at a time and giving back at most one.
#include <ctype.h>
#include <errno.h>
#include <string.h>
#include "format/format.h"
#include "format/input.h"
#include "format/stream_target.h"
#include "runtime/crt.h"
#include "runtime/guard.h"
#include "zephost.h"

// The console's echoing reader and its push-back (console services);
// absent until they are linked in.
extern "C" int __getche(void) __attribute__((weak));
extern "C" int __ungetch(int c) __attribute__((weak));

namespace {

// Slot 0 of the table is never used, so local_ holds 13 entries for arguments 1 to 12, and only a
// higher number makes grow allocate.
constexpr int kLocalPointers = 12;
constexpr int kPointerGrowth = 50;
// Doubles as the ceiling that read_number clamps to, so an enormous width in the format means the
// same as none.
constexpr int kNoWidth = 0x7FFFFFFF;

// The c >= 0 test keeps the -1 of an ended source from indexing _ctype, and so also ends the loops
// that skip white space.
inline bool is_space(int c) { return c >= 0 && (_ctype[c] & _CT_SPACE); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Does not move past the terminator, so repeated calls keep returning -1. scan_get and scan_unget
// handle a non-null pos themselves and bypass this pair, which leaves consumed and ended
// untouched.
int string_get(InSource *s) { return *s->pos ? *s->pos++ : -1; }
void string_unget(InSource *s, int) { --s->pos; }

// A weak function that is not linked in has a null address; the console then reads as being at its
// end.
int console_get(InSource *) { return __getche ? __getche() : -1; }
void console_unget(InSource *, int c) {
    if (__ungetch) __ungetch(c);
}

// The argument pointers, numbered from 1, fetched in number order.
class Pointers {
  public:
    explicit Pointers(va_list args) { va_copy(ap_, args); }
    ~Pointers() {
        va_end(ap_);
        if (table_ != local_) DosFreeMem(table_);
    }
    Pointers(const Pointers &) = delete;
    Pointers &operator=(const Pointers &) = delete;

    // Pointer number n, fetching up to it; false when the table cannot grow.
    bool get(int n, void **out) {
        // A va_list can only be walked forward, so each pointer passed on the way is kept. If
        // "%3$d" comes first, arguments 1 to 3 are fetched, and a later "%1$d" is answered from
        // the table.
        if (n > capacity_ && !grow(n)) return false;
        while (fetched_ < n) table_[++fetched_] = va_arg(ap_, void *);
        *out = table_[n];
        return true;
    }

  private:
    // Grows by 50 slots, or straight to n if that is more: from 12, argument 13 gives a capacity
    // of 62 and argument 100 gives 100. The byte size is computed in 64 bits and limited to
    // 0x40000000 before it is narrowed for DosAllocMem.
    bool grow(int n) {
        int64_t want = capacity_ + kPointerGrowth;
        if (want < n) want = n;
        if ((want + 1) * int64_t(sizeof(void *)) > 0x40000000) return false;
        void *block = nullptr;
        if (DosAllocMem(&block, uint32_t((want + 1) * sizeof(void *)), PAG_COMMIT | PAG_READ | PAG_WRITE))
            return false;
        auto *p = static_cast<void **>(block);
        memcpy(p, table_, size_t(fetched_ + 1) * sizeof(void *));
        // Only a block from an earlier growth is freed; the first table is the member array.
        if (table_ != local_) DosFreeMem(table_);
        table_ = p;
        capacity_ = int(want);
        return true;
    }

    va_list ap_;
    void *local_[kLocalPointers + 1];
    void **table_ = local_;
    int capacity_ = kLocalPointers;
    int fetched_ = 0;
};

int read_number(const char *&p) {
    int64_t v = 0;
    // Every digit is passed over, but v stops growing once it exceeds kNoWidth, so it cannot
    // overflow 64 bits however long the number is.
    for (; is_digit(*p); ++p)
        if (v <= kNoWidth) v = v * 10 + (*p - '0');
    return v > kNoWidth ? kNoWidth : int(v);
}

// The conversion after the "%" at p; returns the position of its letter
// (or of the end of the format).  *numbered gets its own "n$" number.
const char *parse(const char *p, ScanRecord &r, int ieee, int *numbered) {
    r.suppress = false;
    r.width = -1;
    r.arg = 0;
    r.size = ' ';
    r.set = nullptr;
    r.set_length = 0;
    r.ieee = ieee;
    *numbered = 0;
    // Leading digits are either an argument number or a width, which only the character after them
    // tells. "%3$5d" gives argument 3 and width 5; "%5d" gives width 5 and leaves *numbered at 0.
    if (is_digit(*p)) {
        const char *q = p;
        int n = read_number(q);
        if (*q == '$') {
            *numbered = n;
            p = q + 1;
            if (*p == '*') {
                r.suppress = true;
                ++p;
            }
        } else {
            r.width = n;
            p = q;
        }
    } else if (*p == '*') {
        r.suppress = true;
        ++p;
    }
    // Reached without a width after "*" or "n$", as in "%*5d"; a width already taken above is
    // kept.
    if (r.width < 0 && is_digit(*p)) r.width = read_number(p);
    _fmt_read_size(p, (ieee & kScanC99) != 0, r.size);
    r.letter = *p;
    if (r.letter == 'c' && r.size == 'l') r.letter = 'C';
    if (r.letter == 's' && r.size == 'l') r.letter = 'S';
    if (r.width < 0) r.width = (r.letter == 'c' || r.letter == 'C') ? 1 : kNoWidth;
    if (r.letter == '[') {
        const char *q = p + 1;
        if (*q == '^') {
            r.letter = '^';
            ++q;
        }
        const char *set = q;
        // A "]" directly after "[" or "[^" is a member, not the end: "%[]ab]" has the set "]ab"
        // with length 3.
        if (*q == ']') ++q;
        while (*q && *q != ']') ++q;
        r.set = set;
        r.set_length = int(q - set);
        // The caller resumes one past the returned position, so an unclosed set must return its
        // last character for the scan to land on the terminator.
        return *q ? q : q - 1;  // the closing "]", or the last character
    }
    return p;
}

}  // namespace

void _scan_string_source(InSource *s, int kind, const char *text) {
    s->kind = kind;
    // The non-null pos is what makes scan_get and scan_unget read the string directly.
    s->pos = s->start = reinterpret_cast<const unsigned char *>(text);
    s->stream = nullptr;
    s->get_op = string_get;
    s->unget_op = string_unget;
    s->consumed = 0;
    s->ended = false;
}

int _scan_format(InSource *s, const char *format, va_list args, int ieee) {
    Pointers pointers(args);
    int assigned = 0, seq = 1;
    const char *p = format;
    // The end of the input gives -1 only while nothing has been assigned; a mismatch returns the
    // plain count, which may be 0.
    auto input_failure = [&] { return assigned ? assigned : -1; };
    while (*p) {
        // Input characters are 0 to 255, so the format byte must be unsigned too: as a signed
        // char, 0xE4 would be -28 and never equal 228.
        unsigned char f = static_cast<unsigned char>(*p);
        // White space in the format matches any amount of it in the input, even none; the first
        // other character is given back.
        if (is_space(f)) {
            while (is_space(static_cast<unsigned char>(*p))) ++p;
            int c = scan_get(s);
            while (is_space(c)) c = scan_get(s);
            scan_unget(s, c);
            continue;
        }
        // Unlike other literal characters, "%%" skips white space in the input before matching.
        if (f == '%' && p[1] == '%') {
            int c = scan_get(s);
            while (is_space(c)) c = scan_get(s);
            if (c == '%') {
                p += 2;
                continue;
            }
            scan_unget(s, c);
            return c < 0 ? input_failure() : assigned;
        }
        if (f != '%') {
            int c = scan_get(s);
            if (c == f) {
                ++p;
                continue;
            }
            scan_unget(s, c);
            return c < 0 ? input_failure() : assigned;
        }
        ScanRecord r;
        int numbered;
        const char *letter = parse(p + 1, r, ieee, &numbered);
        void *target = nullptr;
        if (!r.suppress) {
            // Numbered conversions do not advance seq: in "%2$d %d" the second one takes argument
            // 1.
            r.arg = numbered > 0 ? numbered : seq++;
            if (!pointers.get(r.arg, &target)) {
                _crt_set_errno(ENOMEM);
                return assigned ? assigned : -1;
            }
        }
        int n = _scan_convert(s, r, target);
        if (n == kScanNotConversion) {
            p = letter;  // the letter is matched as an ordinary character
            if (!*p) break;
            continue;
        }
        if (n == kScanMatchFail) return assigned;
        if (n == kScanInputFail) return input_failure();
        // Suppressed conversions and "%n" succeed without adding to the result.
        if (!r.suppress && r.letter != 'n') ++assigned;
        p = letter + 1;
    }
    return assigned;
}

extern "C" {

/* __goscan */
int __goscan(int kind, void *source, const char *format, va_list args, int ieee) {
    CrtGuard guard;
    if (!format) return 0;
    if (kind == kSourceString || kind == kSourceWideString) {
        if (!source) return -1;
        InSource s;
        _scan_string_source(&s, kind, static_cast<const char *>(source));
        return _scan_format(&s, format, args, ieee);
    }
    if (kind == kSourceConsole) {  // the caller holds the console lock
        // The null pos sends scan_get and scan_unget through the console operations.
        InSource s = {kind, nullptr, nullptr, nullptr, console_get, console_unget, 0, false};
        return _scan_format(&s, format, args, ieee);
    }
    if (kind == kSourceStream) return _scan_stream(static_cast<FILE *>(source), format, args, ieee);
    return -1;
}

}  // extern "C"
