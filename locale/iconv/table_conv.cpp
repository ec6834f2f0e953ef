// Table converters: one output byte per input byte through a 256-byte
// translation table; the checked form also refuses invalid input bytes and
// substitutes a byte.
#include "locale/iconv/converter.h"

#include <errno.h>
#include <stdlib.h>

namespace {

// Converts text byte for byte through the table stored behind the descriptor's core.
// _crt_table_convert_for picks the plain or the checked loop when the descriptor is opened, and
// _crt_table_close frees it. Both loops advance the caller's pointers and counts past what was
// converted, even on failure, and record the outcome in the core's error field, which iconv copies
// to errno.
TableDescriptor *table_of(ConverterCore *cd) { return reinterpret_cast<TableDescriptor *>(cd); }

size_t plain_convert(ConverterCore *cd, char **in, size_t *inleft, char **out, size_t *outleft) {
    if (!in || !*in) return 0;
    const uint8_t *map = table_of(cd)->table.map;
    size_t n = *inleft;
    int err = 0;
    // With 5 bytes in and room for 3, three are converted, two stay in the input, and the call
    // fails with E2BIG.
    if (*outleft < n) {
        n = *outleft;
        err = E2BIG;
    }
    const uint8_t *s = reinterpret_cast<const uint8_t *>(*in);
    uint8_t *d = reinterpret_cast<uint8_t *>(*out);
    for (size_t i = 0; i < n; ++i) d[i] = map[s[i]];
    *in += n;
    *inleft -= n;
    *out += n;
    *outleft -= n;
    cd->error = err;
    if (err) {
        _crt_set_errno(err);
        return size_t(-1);
    }
    return 0;
}

size_t checked_convert(ConverterCore *cd, char **in, size_t *inleft, char **out, size_t *outleft) {
    if (!cd) {
        _crt_set_errno(EBADF);
        return size_t(-1);
    }
    if (!in || !*in) return 0;
    const TranslationTable &t = table_of(cd)->table;
    const uint8_t *s = reinterpret_cast<const uint8_t *>(*in);
    uint8_t *d = reinterpret_cast<uint8_t *>(*out);
    size_t n = *inleft;
    int err = 0;
    if (*outleft < n) {
        // Looks at the first byte that has no room; if it is invalid, EILSEQ is reported, since
        // more room would not help.
        err = t.check && t.map[s[*outleft]] == t.invalid ? EILSEQ : E2BIG;
        n = *outleft;
    }
    size_t done = 0, substitutions = 0;
    for (; done < n; ++done) {
        uint8_t v = t.map[s[done]];
        // The test is on the mapped value, and the offending byte stays unconsumed, so *in ends up
        // pointing at it.
        if (t.check && v == t.invalid) {
            err = EILSEQ;
            break;
        }
        if (t.substitute_flag && v == t.trigger) {
            v = t.substitute;
            ++substitutions;
        }
        d[done] = v;
    }
    *in += done;
    *inleft -= done;
    *out += done;
    *outleft -= done;
    cd->error = err;
    if (err) {
        _crt_set_errno(err);
        return size_t(-1);
    }
    return substitutions;
}

}  // namespace

ConvConvert _crt_table_convert_for(const TranslationTable &t) {
    if (t.kind == '2' && (t.check || t.substitute_flag)) return checked_convert;
    return plain_convert;
}

int _crt_table_close(ConverterCore *cd) {
    if (!cd) {
        _crt_set_errno(EBADF);
        return -1;
    }
    free(cd);
    return 0;
}
