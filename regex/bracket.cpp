// Bracket expressions: the byte form (BRACKET, a 256-bit set of byte
// values) and the weight form (COLL_BRACKET, a bit set over the collation
// weights of the collation object).
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <wctype.h>
#include "regex/compiler.h"

namespace rx {

namespace {

// Parses a bracket expression into a bit set and appends it to the program as one item, an opcode
// followed by the bytes of the set. compile_bracket prepares the set, parse_members reads the
// terms and ranges into it, and then come the other cases, the negation and the first bytes, in
// that order. The steps share one Members record, whose base and bits let the same code serve byte
// values and collation weights. Parsing moves a local offset, and the compiler's own position
// advances once the item is written.
constexpr int kClassNameByteForm = 31;
constexpr int kClassNameWeightForm = 32;

// Bit i of the set stands for the value base + i, lowest bit of each byte first. The storage
// belongs to compile_bracket, so a Members must not outlive that call.
struct Members {
    Compiler *c;
    bool weight;          // the weight form
    uint32_t base;        // value of bit 0: 0, or weight_min
    uint32_t bits;        // number of bits in the set
    uint8_t *set;
};

// Values outside the set are dropped silently, so code that must report them tests in_range first.
// In the byte form "a" is 97, which is bit 1 of byte 12. The lower bound is tested before the
// subtraction because unsigned values would wrap.
void set_value(Members *m, uint32_t v) {
    if (v < m->base || v - m->base >= m->bits) return;
    v -= m->base;
    m->set[v >> 3] |= uint8_t(1u << (v & 7));
}

bool has_value(const Members *m, uint32_t v) {
    if (v < m->base || v - m->base >= m->bits) return false;
    v -= m->base;
    return m->set[v >> 3] & (1u << (v & 7));
}

uint32_t highest_char(const Members *m) { return m->weight ? m->c->co->wc_max : 255; }

// The value a character contributes: its byte, or its collation weight.
uint32_t value_of(const Members *m, wchar_t wc) {
    return m->weight ? char_weight(m->c->co, wc) : uint32_t(wc);
}

// A term inside the brackets: a character (or collating symbol, which may
// bound a range), or a class or equivalence class (already added).
struct Term {
    bool ranged;          // may bound a range
    uint32_t value;
};

// The text between "[x" and "x]" at p (p at the "["): its offset and length;
// false when no closing pair follows.
bool delimited(const char *pat, uint32_t p, uint32_t *start, uint32_t *length) {
    char delim = pat[p + 1];
    // For "[:alpha:]" at offset 0 the scan starts at 2 and stops at 7, which gives length 5; the
    // callers add 2 more to step over the closing pair.
    uint32_t q = p + 2;
    while (pat[q] && !(pat[q] == delim && pat[q + 1] == ']')) ++q;
    if (!pat[q]) return false;
    *start = p + 2;
    *length = q - (p + 2);
    return true;
}

// [:name:]
bool class_term(Members *m, uint32_t *p) {
    Compiler *c = m->c;
    uint32_t start, length;
    if (!delimited(c->pattern, *p, &start, &length)) return fail(c, REG_EBRACK, int32_t(c->pos));
    uint32_t limit = m->weight ? kClassNameWeightForm : kClassNameByteForm;
    // The limit also keeps the name and its NUL inside the array below, which is sized for the
    // longer form.
    if (length == 0 || length > limit) return fail(c, REG_ECTYPE, int32_t(*p));
    char name[kClassNameWeightForm + 1];
    memcpy(name, c->pattern + start, length);
    name[length] = 0;
    wctype_t type = wctype(name);
    if (!type) return fail(c, REG_ECTYPE, int32_t(*p));
    for (uint32_t wc = 1; wc <= highest_char(m); ++wc)
        if (iswctype(wint_t(wc), type)) set_value(m, value_of(m, wchar_t(wc)));
    *p = start + length + 2;
    return true;
}

// The collating element named by text of the given length: one character,
// or (weight form) a multi-character element of the collation object.
bool element_value(Members *m, const char *text, uint32_t length, uint32_t *value) {
    Compiler *c = m->c;
    wchar_t wc;
    int n = length ? tm_decode(&c->tm, text, &wc) : 0;
    // One character must use up the whole text. "ch" decodes to "c" with n = 1 against a length of
    // 2, so it goes on to the element table, or fails in the byte form.
    if (n > 0 && uint32_t(n) == length) {
        if (!m->weight && wc > 255) return false;
        *value = value_of(m, wc);
        return true;
    }
    if (!m->weight) return false;
    const CollateCategory *co = c->co;
    for (uint32_t i = 0; i < co->element_count && co->element_table; ++i) {
        const char *t = co->element_table[i].text;
        if (t && strlen(t) == length && memcmp(t, text, length) == 0) {
            *value = element_weight(co, &co->element_table[i]);
            return true;
        }
    }
    return false;
}

// The byte form has refused characters above 255 by now, so nothing is left to test. In the weight
// form set_value would lose a weight outside the set, so the callers turn it into an error.
bool in_range(const Members *m, uint32_t value) {
    return !m->weight || (value >= m->base && value - m->base < m->bits);
}

// [=c=] and [.c.]
bool element_term(Members *m, uint32_t *p, Term *term) {
    Compiler *c = m->c;
    uint32_t start, length, value;
    if (!delimited(c->pattern, *p, &start, &length)) return fail(c, REG_ECOLLATE, int32_t(*p));
    if (!element_value(m, c->pattern + start, length, &value) || !in_range(m, value))
        return fail(c, REG_ECOLLATE, int32_t(*p));
    term->ranged = c->pattern[*p + 1] == '.';
    term->value = value;
    *p = start + length + 2;
    return true;
}

// A plain character.
bool char_term(Members *m, uint32_t *p, Term *term) {
    Compiler *c = m->c;
    wchar_t wc;
    int n = tm_decode(&c->tm, c->pattern + *p, &wc);
    if (n < 0) return fail(c, REG_ECHAR, int32_t(*p));
    // The byte form holds single-byte characters only.
    if (!m->weight && wc > 255) return fail(c, REG_ECOLLATE, int32_t(*p));
    term->ranged = true;
    term->value = value_of(m, wc);
    if (!in_range(m, term->value)) return fail(c, REG_ECOLLATE, int32_t(*p));
    *p += uint32_t(n);
    return true;
}

// One term at *p; a class or equivalence class is added at once.
bool term_at(Members *m, uint32_t *p, Term *term) {
    const char *pat = m->c->pattern;
    if (pat[*p] == '[' && pat[*p + 1] == ':') {
        // class_term leaves value unset, so ranged must be false to keep parse_members from using
        // it as the end of a range.
        term->ranged = false;
        return class_term(m, p);
    }
    if (pat[*p] == '[' && (pat[*p + 1] == '=' || pat[*p + 1] == '.')) {
        if (!element_term(m, p, term)) return false;
        if (!term->ranged) set_value(m, term->value);
        return true;
    }
    return char_term(m, p, term);
}

void add_range(Members *m, uint32_t lo, uint32_t hi) {
    if (!m->weight) {
        // Both ends are at most 255 here, so the loop ends; "c-e" sets 99, 100 and 101.
        for (uint32_t v = lo; v <= hi; ++v) set_value(m, v);
        return;
    }
    // Every character whose weight lies between the ends, and every
    // multi-character element likewise.
    const CollateCategory *co = m->c->co;
    for (uint32_t wc = 0; wc <= co->wc_max; ++wc) {
        uint32_t w = char_weight(co, wchar_t(wc));
        if (w >= lo && w <= hi) set_value(m, w);
    }
    for (uint32_t i = 0; i < co->element_count && co->element_table; ++i) {
        uint32_t w = element_weight(co, &co->element_table[i]);
        if (w >= lo && w <= hi) set_value(m, w);
    }
}

// A hyphen before "]" is an ordinary member, as in "[a-]". So is one that ends the pattern, which
// leaves parse_members to report the missing bracket.
bool starts_range(const char *pat, uint32_t p) { return pat[p] == '-' && pat[p + 1] && pat[p + 1] != ']'; }

bool parse_members(Members *m, uint32_t *p) {
    Compiler *c = m->c;
    const char *pat = c->pattern;
    bool first = true;
    for (;;) {
        if (!pat[*p]) return fail(c, REG_EBRACK, int32_t(c->pos));
        // A "]" in first place is a member, so "[]a]" holds "]" and "a". The same goes for the
        // place after "^", which the caller has already skipped. On success *p stays on the
        // closing bracket.
        if (pat[*p] == ']' && !first) return true;
        first = false;
        uint32_t at = *p;
        Term lo;
        if (!term_at(m, p, &lo)) return false;
        if (!starts_range(pat, *p)) {
            if (lo.ranged) set_value(m, lo.value);
            continue;
        }
        if (!lo.ranged) return fail(c, REG_ERANGE, int32_t(*p));
        ++*p;
        Term hi;
        // These forms set their bits as they are read and cannot bound a range, so they are
        // refused before term_at sees them. A "[." symbol is let through.
        if (pat[*p] == '[' && (pat[*p + 1] == ':' || pat[*p + 1] == '='))
            return fail(c, REG_ERANGE, int32_t(at));
        if (!term_at(m, p, &hi)) return false;
        // The ends compare by byte value or by weight, whichever the form uses; equal ends are
        // accepted.
        if (hi.value < lo.value) return fail(c, REG_ERANGE, int32_t(at));
        add_range(m, lo.value, hi.value);
        // The end of one range cannot start another: in "[a-c-e]" the second hyphen is an error,
        // while in "[a-c-]" it is a member.
        if (starts_range(pat, *p)) return fail(c, REG_ERANGE, int32_t(*p));
    }
}

// The set may grow while it is walked: a bit added for a later value is just tested again in its
// turn.
void add_other_cases(Members *m) {
    if (!m->weight) {
        for (uint32_t b = 1; b < 256; ++b)
            if (has_value(m, b)) {
                set_value(m, uint32_t(uint8_t(toupper(int(b)))));
                set_value(m, uint32_t(uint8_t(tolower(int(b)))));
            }
        return;
    }
    const CollateCategory *co = m->c->co;
    for (uint32_t wc = 1; wc <= co->wc_max; ++wc) {
        if (!has_value(m, char_weight(co, wchar_t(wc)))) continue;
        set_value(m, char_weight(co, wchar_t(towupper(wc))));
        set_value(m, char_weight(co, wchar_t(towlower(wc))));
    }
}

// Whole bytes are flipped, so spare bits after the last value become set too, but has_value does
// not report them. NUL is then taken out of the negated set, and newline as well when the newline
// flag is on.
void negate(Members *m) {
    uint32_t bytes = (m->bits + 7) / 8;
    for (uint32_t i = 0; i < bytes; ++i) m->set[i] = uint8_t(~m->set[i]);
    uint32_t nul = value_of(m, 0), nl = value_of(m, L'\n');
    auto clear = [m](uint32_t v) {
        if (v < m->base || v - m->base >= m->bits) return;
        v -= m->base;
        m->set[v >> 3] &= uint8_t(~(1u << (v & 7)));
    };
    clear(nul);
    if (m->c->newline) clear(nl);
}

uint32_t tail_weight(const CollateCategory *co, const CollateTail *t) {
    if (co->nord > 1) return t->weights.list ? t->weights.list[co->nord] : 0;
    return t->weights.pair[co->nord];
}

void add_first_bytes(Members *m) {
    Compiler *c = m->c;
    if (!m->weight) {
        for (uint32_t b = 0; b < 256; ++b)
            if (has_value(m, b)) fb_add(c, uint8_t(b));
        return;
    }
    const CollateCategory *co = c->co;
    for (uint32_t wc = 0; wc <= co->wc_max; ++wc) {
        // The character itself, or a collating element it begins.
        bool member = has_value(m, char_weight(co, wchar_t(wc)));
        const CollateTail *t = co->char_table ? co->char_table[wc].elements : nullptr;
        // An entry without a tail ends the list. If the element "ch" is in the set, "c" must count
        // as a first byte even when "c" alone is no member.
        for (; !member && t && t->tail; ++t) member = has_value(m, tail_weight(co, t));
        if (!member) continue;
        char bytes[8];
        int n = wc < 256 && !c->tm.multibyte ? (bytes[0] = char(wc), 1)
                                              : c->tm.cm->wctomb(c->tm.cm, bytes, wchar_t(wc));
        if (n > 0) fb_add(c, uint8_t(bytes[0]));
    }
}

}  // namespace

bool compile_bracket(Compiler *c) {
    Members m;
    m.c = c;
    m.weight = c->weight_form;
    uint8_t byte_set[kBracketBytes];
    uint8_t *heap_set = nullptr;
    if (m.weight) {
        m.base = c->re->weight_min;
        uint32_t bytes = weight_set_bytes(c->re->weight_min, c->re->weight_max);
        // Both ends count, so weights 10 to 20 need 11 bits. Reversed limits give an empty set
        // instead of a wrapped difference.
        m.bits = c->re->weight_max >= c->re->weight_min ? uint32_t(c->re->weight_max - c->re->weight_min) + 1 : 0;
        heap_set = static_cast<uint8_t *>(calloc(1, bytes));
        if (!heap_set) return fail(c, REG_ESPACE, int32_t(c->pos));
        m.set = heap_set;
    } else {
        m.base = 0;
        m.bits = 256;
        memset(byte_set, 0, sizeof byte_set);
        m.set = byte_set;
    }
    uint32_t p = c->pos + 1;
    bool negated = c->pattern[p] == '^';
    if (negated) ++p;
    bool ok = parse_members(&m, &p);
    if (ok) {
        // Cases must be added before the negation. For "[^a]" with case ignored, both "a" and "A"
        // are set and then flipped out; after the flip, "A" would bring "a" back in.
        if (c->icase) add_other_cases(&m);
        if (negated) negate(&m);
        uint32_t bytes = m.weight ? weight_set_bytes(c->re->weight_min, c->re->weight_max) : kBracketBytes;
        uint8_t op = m.weight ? OP_COLL_BRACKET : OP_BRACKET;
        // This covers the opcode and the set together, so neither emit has to grow the buffer once
        // begin_item has counted the item.
        ok = reserve(c, bytes + 3);
        if (ok) {
            begin_item(c, c->len);
            ok = emit(c, &op, 1) && emit(c, m.set, bytes);
        }
        if (ok) {
            add_first_bytes(&m);
            close_first_bytes(c);
            c->pos = p + 1;
        }
    }
    free(heap_set);
    return ok;
}

}  // namespace rx
