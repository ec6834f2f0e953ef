// __dofmto: the formatted output engine.  The format is read twice: the
// first pass records every conversion and the type of every argument
// number, the arguments are fetched in number order, and the second pass
// writes the text.
#include <ctype.h>
#include <errno.h>
#include <string.h>
#include "format/array_target.h"
#include "format/format.h"
#include "format/output.h"
#include "format/stream_target.h"
#include "runtime/crt.h"
#include "runtime/guard.h"
#include "zephost.h"

namespace {

constexpr int kLocalRecords = 12;
constexpr int kRecordGrowth = 50;
// Slot 0 stays unused, so the local table serves argument numbers 1 to 11; a highest number of 12
// already needs host memory.
constexpr int kLocalArgs = 12;
constexpr int kMostNumber = 0x7FFFFFFF;  // a "*" width of INT_MIN becomes this

void *host_memory(size_t bytes) {
    void *p = nullptr;
    return DosAllocMem(&p, uint32_t(bytes), PAG_COMMIT | PAG_READ | PAG_WRITE) == 0 ? p : nullptr;
}

// The record table and the argument table of one call.
class Tables {
  public:
    Tables() = default;
    // The table pointers may aim at arrays inside the object itself, so a plain copy would work on
    // the source's arrays and free its host memory a second time.
    Tables(const Tables &) = delete;
    Tables &operator=(const Tables &) = delete;
    // A table came from the host only if its pointer has left the local array; this comparison is
    // the sole mark of ownership.
    ~Tables() {
        if (records_ != local_records_) DosFreeMem(records_);
        if (args_ != local_args_) DosFreeMem(args_);
    }

    // A new record at the end, or null when no memory is left.
    FormatRecord *add() {
        // The table grows from 12 to 62 and then to 112 records. The new block is filled before
        // the old one is released, so a failed allocation leaves the table as it was. Growth moves
        // the records: a pointer from an earlier add() must not be used after the next one.
        if (count_ == capacity_) {
            int grown = capacity_ + kRecordGrowth;
            auto *p = static_cast<FormatRecord *>(host_memory(size_t(grown) * sizeof(FormatRecord)));
            if (!p) return nullptr;
            memcpy(p, records_, size_t(count_) * sizeof(FormatRecord));
            if (records_ != local_records_) DosFreeMem(records_);
            records_ = p;
            capacity_ = grown;
        }
        return &records_[count_++];
    }
    int count() const { return count_; }
    FormatRecord &record(int i) { return records_[i]; }

    // Room for argument numbers 1..n, all empty; false when no memory is left.
    bool reserve_args(int n) {
        // One slot more than n, because the numbers index the table directly. Call this once per
        // object: a second host block would replace the first without freeing it.
        size_t bytes = size_t(n + 1) * sizeof(FormatArg);
        if (n >= kLocalArgs) {
            args_ = static_cast<FormatArg *>(host_memory(bytes));
            if (!args_) {
                // Back to the local array, so that the destructor does not pass a null pointer to
                // DosFreeMem.
                args_ = local_args_;
                return false;
            }
        }
        // The fetch loop in prepare() ends at the first slot of type kArgNone, so a cleared slot
        // has to read as that type.
        memset(args_, 0, bytes);
        arg_limit_ = n;
        return true;
    }
    int arg_limit() const { return arg_limit_; }
    FormatArg &arg(int n) { return args_[n]; }

  private:
    FormatRecord local_records_[kLocalRecords];
    FormatRecord *records_ = local_records_;
    int capacity_ = kLocalRecords;
    int count_ = 0;
    FormatArg local_args_[kLocalArgs];
    FormatArg *args_ = local_args_;
    int arg_limit_ = 0;
};

// The list is taken by reference so that each call moves the caller's list on by one argument.
// Types narrower than int arrive promoted, so they are read at full size and then cut: 70000 under
// "%hd" becomes 4464. A record of type kArgNone must not come here, since the default case would
// consume an int.
void fetch(FormatArg &a, va_list &ap) {
    switch (a.type) {
    case kArgShort: a.i = int16_t(va_arg(ap, int)); break;
    case kArgSignedChar: a.i = int8_t(va_arg(ap, int)); break;
    case kArgUnsignedChar: a.u = uint8_t(va_arg(ap, unsigned)); break;
    case kArgLongLong: case kArgUnsignedLongLong: a.q = va_arg(ap, unsigned long long); break;
    case kArgUnsignedShort:
    case kArgWideChar: a.u = uint16_t(va_arg(ap, unsigned)); break;
    case kArgDouble: a.x = va_arg(ap, double); break;
    case kArgLongDouble: a.x = va_arg(ap, long double); break;
    case kArgString: case kArgPointer: case kArgIntPointer: case kArgShortPointer:
    case kArgLongPointer: case kArgWideString: case kArgLongLongPointer: case kArgCharPointer:
        a.p = va_arg(ap, void *);
        break;
    default: a.i = va_arg(ap, int); break;
    }
}

// First pass and argument fetch.  False when memory for the tables ran out.
bool prepare(Tables &t, const char *format, va_list args, int ieee) {
    // For "%2$s %1$d" the records ask for numbers 2 and 1, so highest becomes 2, and the table
    // knows that 1 is an int and 2 a string before either is fetched.
    int seq = 1, highest = 0;
    for (const char *p = format; *p;) {
        if (*p++ != '%') continue;
        FormatRecord *r = t.add();
        if (!r) return false;
        p = _fmt_parse(p, *r, ieee, seq);
        if (r->width_arg > highest) highest = r->width_arg;
        if (r->precision_arg > highest) highest = r->precision_arg;
        if (r->value_arg > highest) highest = r->value_arg;
    }
    // A record names at most three numbers, so fetching stops by this one.
    int64_t reachable = int64_t(t.count()) * 3 + 1;
    // Keeps a huge number from sizing the table. "%900000$d" makes one record, so the limit drops
    // to 4; number 900000 is then not noted, slot 1 stays empty and nothing is fetched.
    if (highest > reachable) highest = int(reachable);
    if (!t.reserve_args(highest)) return false;
    auto note = [&](int n, int32_t type) {
        // When two records name the same number, the type noted last decides how it is fetched.
        if (n > 0 && n <= highest) t.arg(n).type = type;
    };
    for (int i = 0; i < t.count(); ++i) {
        FormatRecord &r = t.record(i);
        note(r.width_arg, kArgInt);
        note(r.precision_arg, kArgInt);
        note(r.value_arg, r.type);
    }
    va_list ap;
    va_copy(ap, args);
    // A number that no record names has no known size, so the list cannot be stepped past it.
    // Fetching stops at the gap and the later slots keep their zeroed values.
    for (int n = 1; n <= highest && t.arg(n).type != kArgNone; ++n) fetch(t.arg(n), ap);
    va_end(ap);
    return true;
}

// Number 0 marks a record without an argument. It and the numbers beyond the table yield one
// shared zero argument, so dispatch() gets a valid pointer in each case.
const FormatArg *argument(Tables &t, int n) {
    static const FormatArg none = {};
    return n > 0 && n <= t.arg_limit() ? &t.arg(n) : &none;
}

// A "*" width or precision taken from its argument.
void apply_star(FormatRecord &r, const int32_t *width, const int32_t *precision) {
    // A null pointer means that the record had no "*" there. A width of -5 becomes the left flag
    // and width 5; INT32_MIN is handled apart because negating it would overflow.
    if (width) {
        int32_t w = *width;
        if (w < 0) {
            r.flags |= kFlagLeft;
            w = w == INT32_MIN ? kMostNumber : -w;
        }
        r.width = w;
    }
    if (precision) r.precision = *precision;
    // Any negative precision counts as none given, which the conversions recognize by a value
    // below zero.
    if (r.precision < 0) r.precision = -1;
}

// Letters without an argument type are written as themselves, without padding, so "%y" gives "y".
// A format that ends right after "%" has letter 0 and writes nothing. "F" without ieee also writes
// just its letter, but its double has been fetched, since type_of() gives it a type either way.
int dispatch(OutContext *c, FormatRecord &r, const FormatArg *a) {
    switch (r.letter) {
    case '%':
        return _fmt_put(c, "%", 1, 0, ' ');
    case 0:
        return 0;
    case 'F':
        if (!r.ieee) return _fmt_put(c, "F", 1, 0, ' ');
        [[fallthrough]];
    case 'e': case 'E': case 'f': case 'g': case 'G':
        return _fmt_float(a->x, c, r);
    case 'a': case 'A':
        if (r.type == kArgNone) return _fmt_put(c, &r.letter, 1, 0, ' ');
        return _fmt_hexfloat(a->x, c, r);
    default:
        if (r.type == kArgNone) return _fmt_put(c, &r.letter, 1, 0, ' ');
        return _fmt_convert(c, r, a);
    }
}

// One conversion of the second pass.
int format_one(OutContext *c, Tables &t, FormatRecord r) {
    // The record arrives by value, so the star values applied here leave the table as it was
    // parsed.
    apply_star(r, r.width_arg ? &argument(t, r.width_arg)->i : nullptr,
               r.precision_arg ? &argument(t, r.precision_arg)->i : nullptr);
    return dispatch(c, r, argument(t, r.value_arg));
}

// Adds a conversion's result to the count; false when the call fails.
bool account(OutContext *c, int n, int &error) {
    if (n == kFmtFailed) return false;
    if (n == kFmtMarker) {
        // Only the first marker is kept, as a negative number made from the count so far: -2 after
        // no characters, -7 after five. It thus never equals -1, the result of a failed call.
        // Output goes on, and the marker itself adds nothing to the count.
        if (!error) error = int(-c->counted - 2);
    } else {
        c->counted += n;
    }
    return true;
}

// Array targets get their terminator and return the count even after a marker; for the other kinds
// a marker replaces the count.
int finish(OutContext *c, int error) {
    if (c->kind == kTargetArray || c->kind == kTargetWideArray) {
        *c->array = 0;
        return int(c->counted);
    }
    return error ? error : int(c->counted);
}

// A format without "n$" numbers takes its arguments in order of use, so one
// pass fetches them as it goes, with the same result as the two passes.
int format_in_order(OutContext *c, const char *format, va_list args, int ieee) {
    va_list ap;
    va_copy(ap, args);
    int error = 0, seq = 1, result = -1;
    const char *p = format;
    for (;;) {
        const char *percent = p;
        while (*percent && *percent != '%') ++percent;
        if (percent > p) {
            int n = _fmt_put(c, p, int(percent - p), 0, ' ');
            if (n < 0) goto done;
            c->counted += n;
        }
        if (!*percent) break;
        FormatRecord r;
        p = _fmt_parse(percent + 1, r, ieee, seq);
        int32_t width, precision;
        // The list must be read as width, precision, value, the order in which _fmt_parse() hands
        // out numbers. The numbers themselves serve here only as yes or no.
        if (r.width_arg) width = va_arg(ap, int32_t);
        if (r.precision_arg) precision = va_arg(ap, int32_t);
        apply_star(r, r.width_arg ? &width : nullptr, r.precision_arg ? &precision : nullptr);
        FormatArg a;
        a.type = r.type;
        // For a conversion without a type _fmt_parse() has also cleared the star numbers, so
        // nothing at all leaves the list.
        if (r.type != kArgNone) fetch(a, ap);
        if (!account(c, dispatch(c, r, &a), error)) goto done;
    }
    result = finish(c, error);
done:
    va_end(ap);
    return result;
}

}  // namespace

int _fmt_format(OutContext *c, const char *format, va_list args, int ieee) {
    // Any "$", even one in plain text, selects the two passes. The tables are then complete before
    // the first character is written.
    if (!strchr(format, '$')) return format_in_order(c, format, args, ieee);
    Tables t;
    if (!prepare(t, format, args, ieee)) {
        _crt_set_errno(ENOMEM);
        return -1;
    }
    int error = 0;
    const char *p = format;
    for (int i = 0;; ++i) {
        // p stands at the end of the previous conversion, so the text up to the next "%" is
        // literal. The extra round, with i equal to the count, writes the tail: "a%1$db" gives
        // "a", the conversion, then "b".
        const char *literal_end = i < t.count() ? t.record(i).start : p + strlen(p);
        if (literal_end > p) {
            int n = _fmt_put(c, p, int(literal_end - p), 0, ' ');
            if (n < 0) return -1;
            c->counted += n;
        }
        if (i == t.count()) break;
        if (!account(c, format_one(c, t, t.record(i)), error)) return -1;
        p = t.record(i).end;
    }
    return finish(c, error);
}

int _fmt_to_array(char *buf, size_t room, const char *format, va_list ap, int ieee, int kind) {
    if (!buf || !format) return -1;
    OutContext c;
    _fmt_open_target(&c, kind, buf);
    // Set after the target is opened, so that the caller's limit is the one in force.
    c.room = room;
    return _fmt_format(&c, format, ap, ieee);
}

extern "C" {

/* __dofmto */
int __dofmto(int kind, void *target, const char *format, va_list args, int ieee) {
    CrtGuard guard;
    if (!format) return -1;
    if (kind == kTargetArray || kind == kTargetWideArray)
        return _fmt_to_array(static_cast<char *>(target), kUnbounded, format, args, ieee, kind);
    if (kind == kTargetStream) return _fmt_to_stream(static_cast<FILE *>(target), format, args, ieee);
    if (kind != kTargetConsole) return -1;
    OutContext c;
    if (_fmt_open_target(&c, kind, target) < 0) return -1;
    int n = _fmt_format(&c, format, args, ieee);
    // A failed flush turns even a good count into -1, and the target is closed in both cases.
    if (_fmt_flush(&c) < 0) n = -1;
    _fmt_close_target(&c);
    return n;
}

}  // extern "C"
