// How the regular-expression engine reads text: the character model of the
// current character map, case mapping, and the collation weight of the
// element at a position.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>
#include "regex/program.h"

namespace rx {

// The built-in map with a lead-byte table of no ranges reads every
// character as one byte, so the engine treats that text as bytes; any
// other map with room for more than one byte per character is multibyte.
void text_model(TextModel *tm) {
    CharmapCategory *cm = CurrentCharmap;
    tm->cm = cm;
    tm->mb_max = _mb_cur_max;
    tm->builtin_map = cm == &_crt_c_charmap;
    memset(tm->lead, 0, sizeof tm->lead);
    if (_mb_cur_max <= 1) {
        tm->multibyte = false;
        return;
    }
    if (!tm->builtin_map) {
        tm->multibyte = true;
        return;
    }
    const uint8_t *table = _crt_globals.dbcs_table;
    if (!table) {
        // No table: the map itself rejects every byte; let it.
        tm->builtin_map = false;
        tm->multibyte = true;
        return;
    }
    memcpy(tm->lead, table, sizeof tm->lead);
    tm->multibyte = tm->lead[0] != 0 && tm->lead[1] != 0;
}

int tm_decode(const TextModel *tm, const char *s, wchar_t *wc) {
    if (!*s) return 0;
    if (!tm->multibyte) {
        *wc = uint8_t(*s);
        return 1;
    }
    return tm->cm->mbtowc(tm->cm, wc, s, size_t(tm->mb_max));
}

wchar_t tm_wide_at(const TextModel *tm, const char *s, int *len) {
    wchar_t wc = uint8_t(*s);
    if (!tm->multibyte) {
        *len = 1;
        return wc;
    }
    int n = tm->cm->mbtowc(tm->cm, &wc, s, size_t(tm->mb_max));
    if (n < 1) {
        wc = uint8_t(*s);
        n = 1;
    }
    *len = n;
    return wc;
}

int other_case(int c) {
    int u = toupper(c);
    return u != c ? u : tolower(c);
}

wchar_t other_case_wide(wchar_t wc) {
    wchar_t u = wchar_t(towupper(wc));
    return u != wc ? u : wchar_t(towlower(wc));
}

// ---- collation weights --------------------------------------------------------

bool use_weight_form(const CollateCategory *co) {
    return co->char_table || co->wc_max < co->wc_min || co->wc_max - co->wc_min >= 256;
}

namespace {
uint32_t pick(const CollateCategory *co, const CollateWeights &w) {
    if (co->nord > 1) return w.list ? w.list[co->nord] : 0;
    return w.pair[co->nord];
}
}  // namespace

uint32_t char_weight(const CollateCategory *co, wchar_t wc) {
    if (!co->char_table || uint32_t(wc) > co->wc_max) return uint32_t(wc);
    return pick(co, co->char_table[wc].weights);
}

uint32_t element_weight(const CollateCategory *co, const CollateElement *el) {
    return pick(co, el->weights);
}

uint32_t weight_at(const CollateCategory *co, const TextModel *tm, const char *s, const char **end) {
    int len;
    wchar_t wc = tm_wide_at(tm, s, &len);
    *end = s + len;
    if (!co->char_table || uint32_t(wc) > co->wc_max) return uint32_t(wc);
    const CollateRow &row = co->char_table[wc];
    for (const CollateTail *t = row.elements; t && t->tail; ++t) {
        size_t n = strlen(t->tail);
        if (strncmp(s + len, t->tail, n) == 0) {
            *end = s + len + n;
            return pick(co, t->weights);
        }
    }
    return pick(co, row.weights);
}

}  // namespace rx
