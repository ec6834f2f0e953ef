// The methods of the built-in character map: a double-byte encoding driven
// by the process's lead-byte table.  A character is one byte, or a lead
// byte and a non-zero trail byte whose wide value is lead * 256 + trail.
// Without a lead-byte table every non-zero byte is invalid.  The map is
// stateless: the conversion state arguments are not read.
#include "locale/objects.h"

#include <errno.h>

namespace {

constexpr int kInvalid = -1;
constexpr int kIncomplete = -2;
constexpr size_t kUnbounded = ~size_t(0);
constexpr int kLeadTableBytes = 16;

// Pairs of first and last lead byte, ended by a pair with a 0 byte.
bool in_ranges(const uint8_t *table, uint8_t b) {
    for (int i = 0; i < kLeadTableBytes; i += 2) {
        if (table[i] == 0 || table[i + 1] == 0) break;
        if (b >= table[i] && b <= table[i + 1]) return true;
    }
    return false;
}

const uint8_t *lead_table() { return _crt_globals.dbcs_table; }

// The character at s (a non-zero byte, at most n bytes available): its
// length, kInvalid, or kIncomplete for a lead byte without its trail.
int decode(const uint8_t *table, const char *s, size_t n, wchar_t *wc) {
    uint8_t b = uint8_t(s[0]);
    if (!table) return kInvalid;
    if (!in_ranges(table, b)) {
        *wc = b;
        return 1;
    }
    if (n < 2) return kIncomplete;
    uint8_t trail = uint8_t(s[1]);
    if (trail == 0) return kInvalid;
    *wc = wchar_t(b * 256 + trail);
    return 2;
}

// The bytes of wc: their count, or kInvalid.
int encode(const uint8_t *table, wchar_t wc, char out[2]) {
    if (!table) return kInvalid;
    if (wc >= 256) {
        uint8_t lead = uint8_t(wc >> 8), trail = uint8_t(wc & 0xFF);
        if (!in_ranges(table, lead) || trail == 0) return kInvalid;
        out[0] = char(lead);
        out[1] = char(trail);
        return 2;
    }
    if (in_ranges(table, uint8_t(wc))) return kInvalid;
    out[0] = char(wc);
    return 1;
}

// Characters of a terminated string, or -1 for an invalid sequence.
size_t count_chars(const uint8_t *table, const char *s) {
    size_t count = 0;
    wchar_t wc;
    while (*s) {
        int len = decode(table, s, kUnbounded, &wc);
        if (len < 0) return size_t(-1);
        s += len;
        ++count;
    }
    return count;
}

// Bytes of a terminated wide string, or -1 for an invalid value.
size_t count_bytes(const uint8_t *table, const wchar_t *s) {
    size_t count = 0;
    char out[2];
    for (; *s; ++s) {
        int len = encode(table, *s, out);
        if (len < 0) return size_t(-1);
        count += size_t(len);
    }
    return count;
}

size_t fail(int *err, size_t result) {
    if (err) *err = EILSEQ;
    return result;
}

int csid_of(const CharmapCategory *cm, wchar_t wc) {
    if (cm->csid_table && wc <= CurrentCtype->max_wc) return cm->csid_table[wc];
    return 0;
}

}  // namespace

bool _crt_is_lead_byte(uint8_t b) {
    const uint8_t *table = lead_table();
    return table && in_ranges(table, b);
}

int _c_mblen(CharmapCategory *, const char *s, size_t n) {
    if (!s) return 0;
    if (n == 0) return -1;
    if (!*s) return 0;
    wchar_t wc;
    int len = decode(lead_table(), s, n, &wc);
    return len < 0 ? -1 : len;
}

int _c_mbtowc(CharmapCategory *, wchar_t *pwc, const char *s, size_t n) {
    if (!s) return 0;
    if (n == 0) return -1;
    if (!*s) {
        if (pwc) *pwc = 0;
        return 0;
    }
    const uint8_t *table = lead_table();
    // Without a destination a lead byte's trail byte is not examined.
    if (!pwc && n > 1 && table && in_ranges(table, uint8_t(*s))) return 2;
    wchar_t wc;
    int len = decode(table, s, n, &wc);
    if (len < 0) return -1;
    if (pwc) *pwc = wc;
    return len;
}

size_t _c_mbrlen(CharmapCategory *, int *err, const char *s, size_t n, mbstate_t *) {
    if (!s) return 0;
    if (n == 0) return fail(err, size_t(-1));
    if (!*s) return 0;
    wchar_t wc;
    int len = decode(lead_table(), s, n, &wc);
    if (len == kIncomplete) return fail(err, size_t(-2));
    if (len < 0) return fail(err, size_t(-1));
    return size_t(len);
}

size_t _c_mbrtowc(CharmapCategory *, int *err, wchar_t *pwc, const char *s, size_t n,
                  mbstate_t *) {
    if (!s) return 0;
    if (n == 0) return fail(err, size_t(-1));
    if (!*s) {
        if (pwc) *pwc = 0;
        return 0;
    }
    const uint8_t *table = lead_table();
    if (!pwc && n > 1 && table && in_ranges(table, uint8_t(*s))) return 2;
    wchar_t wc;
    int len = decode(table, s, n, &wc);
    if (len == kIncomplete) return fail(err, size_t(-2));
    if (len < 0) return fail(err, size_t(-1));
    if (pwc) *pwc = wc;
    return size_t(len);
}

size_t _c_mbstowcs(CharmapCategory *, wchar_t *dst, const char *src, size_t n) {
    if (!src) return 0;
    const uint8_t *table = lead_table();
    if (!dst) return count_chars(table, src);
    size_t i = 0;
    for (; i < n; ++i) {
        if (!*src) {
            dst[i] = 0;
            break;
        }
        int len = decode(table, src, kUnbounded, &dst[i]);
        if (len < 0) return size_t(-1);
        src += len;
    }
    return i;
}

// *src ends null when the terminator was converted, else at the first
// byte not converted; unchanged on an invalid sequence.
size_t _c_mbsrtowcs(CharmapCategory *, int *err, wchar_t *dst, const char **src, size_t n,
                    mbstate_t *) {
    if (!src || !*src) return 0;
    const uint8_t *table = lead_table();
    if (!dst) {
        size_t count = count_chars(table, *src);
        return count == size_t(-1) ? fail(err, count) : count;
    }
    const char *p = *src;
    size_t i = 0;
    for (; i < n; ++i) {
        if (!*p) {
            dst[i] = 0;
            *src = nullptr;
            return i;
        }
        int len = decode(table, p, kUnbounded, &dst[i]);
        if (len < 0) return fail(err, size_t(-1));
        p += len;
    }
    *src = p;
    return i;
}

int _c_wctomb(CharmapCategory *, char *s, wchar_t wc) {
    if (!s) return 0;
    return encode(lead_table(), wc, s);
}

// A double-byte value that does not fit in the room left ends the
// conversion; nothing of it is stored.
size_t _c_wcstombs(CharmapCategory *, char *dst, const wchar_t *src, size_t n) {
    if (!src) return 0;
    const uint8_t *table = lead_table();
    if (!dst) return count_bytes(table, src);
    size_t k = 0;
    char out[2];
    while (k < n) {
        if (!*src) {
            dst[k] = 0;
            break;
        }
        int len = encode(table, *src, out);
        if (len < 0) return size_t(-1);
        if (size_t(len) > n - k) break;
        for (int j = 0; j < len; ++j) dst[k++] = out[j];
        ++src;
    }
    return k;
}

size_t _c_wcsrtombs(CharmapCategory *, int *err, char *dst, const wchar_t **src, size_t n,
                    mbstate_t *) {
    if (!src || !*src) return 0;
    const uint8_t *table = lead_table();
    if (!dst) {
        size_t count = count_bytes(table, *src);
        return count == size_t(-1) ? fail(err, count) : count;
    }
    const wchar_t *p = *src;
    size_t k = 0;
    char out[2];
    while (k < n) {
        if (!*p) {
            dst[k] = 0;
            *src = nullptr;
            return k;
        }
        int len = encode(table, *p, out);
        if (len < 0) return fail(err, size_t(-1));
        if (size_t(len) > n - k) break;
        for (int j = 0; j < len; ++j) dst[k++] = out[j];
        ++p;
    }
    *src = p;
    return k;
}

int _c_mbsinit(CharmapCategory *, const mbstate_t *ps) { return !ps || *ps == 0; }

int _c_csid(CharmapCategory *cm, const char *s) {
    wchar_t wc = 0;
    if (cm->mbtowc(cm, &wc, s, size_t(cm->mb_cur_max)) == -1) return -1;
    return csid_of(cm, wc);
}

int _c_wcsid(CharmapCategory *cm, wchar_t wc) {
    char scratch[16];
    if (cm->wctomb(cm, scratch, wc) == -1) return -1;
    return csid_of(cm, wc);
}
