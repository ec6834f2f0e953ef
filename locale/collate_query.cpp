// The collation queries: collequiv, collorder, collrange, colltostr,
// getmccoll, getwmccoll, ismccollel, maxcoll, strtocoll.  They read the
// tables of the current collation object directly; a locale without an
// order table or character table uses the default order 0..255.
#include "locale/objects.h"

#include <errno.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/guard.h"

namespace {

constexpr int kNoCollation = 0xFFFF;

// A stretch of the order list: the index of its first entry and the number of entries sharing that
// place.
struct Run {
    int start;
    int length;
};

// Reinterprets the 16-bit table in place, so callers of the list functions receive a pointer into
// the collation data itself, not a copy they may free.
wchar_t *as_list(const uint16_t *p) { return reinterpret_cast<wchar_t *>(const_cast<uint16_t *>(p)); }

const uint16_t *order_of(const CollateCategory *co) {
    return co->char_table && co->order_table ? co->order_table : _crt_c_order.values;
}

// The equivalence run of a collation value; false when c is invalid.
bool run_of(const CollateCategory *co, int c, Run *run) {
    if (c < 0) return false;
    if (!co->char_table) {
        if (c > 255) return false;
        *run = {_crt_c_order.values[c], 1};
        return true;
    }
    if (c <= co->wc_max) {
        const CollateRow &row = co->char_table[c];
        *run = {row.order_start, row.order_length};
        return true;
    }
    // Multi-character elements are numbered straight after the characters: with wc_max 255, value
    // 256 is element 0.
    int index = c - co->wc_max - 1;
    if (index >= co->element_count || !co->element_table) return false;
    const CollateElement &el = co->element_table[index];
    *run = {el.order_start, el.order_length};
    return true;
}

const CollateTail *tails_of(const CollateCategory *co, unsigned c) {
    if (!co->char_table || c > co->wc_max) return nullptr;
    return co->char_table[c].elements;
}

// Gives 0 for a character, 1 for an element and -1 beyond both. With wc_max 255 and two elements,
// 256 and 257 give 1 and 258 gives -1.
int ismccollel_in(const CollateCategory *co, int c) {
    if (c <= co->wc_max) return 0;
    return c <= co->wc_max + co->element_count ? 1 : -1;
}

}  // namespace

extern "C" {

/* ismccollel */
int ismccollel(int c) {
    CrtGuard guard;
    return ismccollel_in(CurrentCollate, c);
}

/* maxcoll */
int maxcoll(void) {
    CrtGuard guard;
    const CollateCategory *co = CurrentCollate;
    return co->order_table ? co->wc_max + co->element_count : 255;
}

/* collorder */
int collorder(wchar_t **list) {
    CrtGuard guard;
    const CollateCategory *co = CurrentCollate;
    if (co->order_table) {
        if (list) *list = as_list(co->order_table);
        return co->order_count;
    }
    if (list) *list = as_list(_crt_c_order.values);
    return 256;
}

/* collequiv */
int collequiv(int c, wchar_t **list) {
    CrtGuard guard;
    const CollateCategory *co = CurrentCollate;
    Run r;
    // An empty run means the value has no place in the order, and is reported like an invalid
    // value.
    if (!run_of(co, c, &r) || r.length < 1) return -1;
    if (list) *list = as_list(order_of(co) + r.start);
    return r.length;
}

/* collrange */
int collrange(int lo, int hi, wchar_t **list) {
    CrtGuard guard;
    const CollateCategory *co = CurrentCollate;
    Run from, to;
    if (!run_of(co, lo, &from) || from.length < 1) return -1;
    // In the default order an upper bound past 255 is clamped to the last entry instead of
    // failing; the lower bound gets no such allowance.
    if (!co->char_table && hi >= 256) to = {255, 1};
    else if (!run_of(co, hi, &to) || to.length < 1) return -1;
    // Counts from the first entry of lo's run through the last of hi's: runs {10, 2} and {14, 3}
    // give 14 + 3 - 10 = 7. Bounds in reverse order give 0 and leave *list untouched.
    int count = to.start + to.length - from.start;
    if (count < 1) return 0;
    if (list) *list = as_list(order_of(co) + from.start);
    return count;
}

/* colltostr */
char *colltostr(int c) {
    CrtGuard guard;
    const CollateCategory *co = CurrentCollate;
    if (ismccollel_in(co, c) != 1 || !co->element_table) return nullptr;
    for (int i = 0; i < co->element_count; ++i)
        if (co->element_table[i].id == c) return const_cast<char *>(co->element_table[i].text);
    return nullptr;
}

/* getmccoll */
int getmccoll(char **p) {
    CrtGuard guard;
    if (!p || !*p || !**p) return 0;
    const CollateCategory *co = CurrentCollate;
    unsigned char b = static_cast<unsigned char>(**p);
    const char *rest = *p + 1;
    // The first matching tail wins, so the table's order decides when one tail is a prefix of
    // another. If 'c' has the tail "h", the text "chat" returns that element's id and leaves *p at
    // "at".
    for (const CollateTail *t = tails_of(co, b); t && t->tail; ++t) {
        size_t n = strlen(t->tail);
        if (strncmp(rest, t->tail, n) == 0) {
            *p = const_cast<char *>(rest + n);
            return t->id;
        }
    }
    *p = const_cast<char *>(rest);
    return b;
}

/* getwmccoll */
int getwmccoll(wchar_t **pw) {
    CrtGuard guard;
    if (!pw || !*pw || !**pw) return 0;
    const CollateCategory *co = CurrentCollate;
    unsigned wc = static_cast<uint16_t>(**pw);
    // Both error returns leave *pw where it was, so a caller that loops must step past the
    // character itself.
    if (wc > co->wc_max) {
        _crt_set_errno(EILSEQ);
        return kNoCollation;
    }
    const wchar_t *rest = *pw + 1;
    // Tails are stored as multibyte text, so each is converted one character at a time, from a
    // fresh state, while being compared with the wide input.
    for (const CollateTail *t = tails_of(co, wc); t && t->tail; ++t) {
        const char *s = t->tail;
        const wchar_t *w = rest;
        mbstate_t st = 0;
        bool match = true;
        while (*s) {
            wchar_t x;
            size_t n = mbrtowc(&x, s, strlen(s), &st);
            // A zero length counts as an error too, since s would otherwise never advance.
            if (n == size_t(-1) || n == size_t(-2) || n == 0) {
                _crt_set_errno(EILSEQ);
                return kNoCollation;
            }
            // The input's terminator differs from the non-zero x, so w never runs past the end of
            // the string.
            if (*w != x) { match = false; break; }
            s += n;
            ++w;
        }
        if (match) {
            *pw = const_cast<wchar_t *>(w);
            return t->id;
        }
    }
    *pw = const_cast<wchar_t *>(rest);
    return int(wc);
}

/* strtocoll */
int strtocoll(char *s) {
    CrtGuard guard;
    if (!s || !*s) return kNoCollation;
    const CollateCategory *co = CurrentCollate;
    mbstate_t st = 0;
    size_t len = strlen(s);
    size_t n;
    wchar_t wc = 0;
    const char *p = s;
    for (;;) {
        n = mbrtowc(&wc, p, len - size_t(p - s), &st);
        if (n != size_t(-2)) break;
        p += MB_CUR_MAX;
        // An incomplete character at the end of the string finishes here: for a lone lead byte len
        // is 1, and the step reaches it.
        if (size_t(p - s) >= len) return kNoCollation;
    }
    if (n == size_t(-1) || n == 0) return kNoCollation;
    const char *rest = p + n;
    unsigned v = static_cast<uint16_t>(wc);
    // A single character is its own collation value, provided the tables cover it.
    if (!*rest) return v <= co->wc_max ? int(v) : kNoCollation;
    // Unlike getmccoll, the whole remainder must equal a tail: with the tail "h", "ch" is found
    // but "chx" yields kNoCollation.
    for (const CollateTail *t = tails_of(co, v); t && t->tail; ++t)
        if (strcmp(rest, t->tail) == 0) return t->id;
    return kNoCollation;
}

}  // extern "C"
