// Floating point to digit strings: _ecvt, _fcvt, _gcvt.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "format/format.h"
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {

// 342 digits, one more after a carry in fixed mode, and the terminator.
constexpr size_t kCvtBufferSize = kDigitsMax + 2;

// The thread's conversion buffer, allocated on first use; null with errno 13.
char *cvt_buffer() {
    CrtLocalData *data = _CrtGetLocalData();
    if (!data->fcvt_buf) {
        data->fcvt_buf = static_cast<char *>(malloc(kCvtBufferSize));
        if (!data->fcvt_buf) _crt_set_errno(ENOMEM);
    }
    return data->fcvt_buf;
}

// The result lives in the thread's single buffer, so a later _ecvt, _fcvt or _gcvt call on that
// thread overwrites it. When the buffer cannot be allocated, *pos and *sign stay unset.
char *convert(double x, int n, int *pos, int *sign, bool fixed) {
    char *buf = cvt_buffer();
    if (!buf) return nullptr;
    *sign = __builtin_signbit(x) ? 1 : 0;
    *pos = 0;
    double a = __builtin_fabs(x);
    if (__builtin_isnan(a)) {
        strcpy(buf, "NAN");
    } else if (__builtin_isinf(a)) {
        strcpy(buf, "INFINITY");
    } else {
        // n counts digits after the point if fixed is set, otherwise significant digits. A fixed
        // carry adds a digit: 9.99 with n = 1 gives "100" and *pos 2.
        _fmt_digits(a, n, pos, fixed, buf, false, kDigitsMax);
    }
    return buf;
}

char *drop_trailing_zeros(char *start, char *out) {
    while (out > start && out[-1] == '0') --out;
    return out;
}

}  // namespace

extern "C" {

/* _ecvt */
char *_ecvt(double x, int n, int *pos, int *sign) {
    CrtGuard guard;
    return convert(x, n, pos, sign, false);
}

/* _fcvt */
char *_fcvt(double x, int n, int *pos, int *sign) {
    CrtGuard guard;
    return convert(x, n, pos, sign, true);
}

/* _gcvt */
char *_gcvt(double x, int n, char *buffer) {
    CrtGuard guard;
    buffer[0] = 0;
    if (n < 0) return buffer;
    int pos, sign;
    // A count of 0 would yield an empty string, but the code below needs a first digit.
    const char *digits = convert(x, n ? n : 1, &pos, &sign, false);
    if (!digits) return buffer;
    char *out = buffer;
    if (sign) *out++ = '-';
    if (digits[0] == 'N' || digits[0] == 'I') {
        strcpy(out, digits);
        return buffer;
    }
    // 1500 has pos 4: with n = 4 it becomes "1.5" plus exponent 3, with n = 5 it becomes "1500.".
    if (pos >= n || __builtin_fabs(x) < 0.1) {
        if (x == 0) {
            *out++ = '0';
            if (n > 0) *out++ = '.';
        } else {
            *out++ = digits[0];
            *out++ = '.';
            char *fraction = out;
            for (const char *d = digits + 1; *d; ++d) *out++ = *d;
            out = drop_trailing_zeros(fraction, out);
            // With n = 1 no fraction digits exist, so the point is dropped too.
            if (out == fraction && n == 1) --out;
            out += _fmt_exponent(out, 'e', pos - 1);
        }
    } else {
        const char *d = digits;
        // Here pos is 0 for values such as 0.25, whose digits "25" all follow the point.
        if (pos == 0) *out++ = '0';
        for (int i = 0; i < pos && *d; ++i) *out++ = *d++;
        *out++ = '.';
        char *fraction = out;
        while (*d) *out++ = *d++;
        out = drop_trailing_zeros(fraction, out);
    }
    *out = 0;
    return buffer;
}

}  // extern "C"
