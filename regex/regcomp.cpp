// The regular-expression compiler: the basic and the extended syntax read
// into the program that compiler.cpp builds.
#include <stdlib.h>
#include <string.h>
#include "regex/compiler.h"

namespace rx {

namespace {

constexpr uint32_t kInitialBuffer = 128;

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Decimal digits at *p, kept from overflowing (any value above 255 is
// invalid alike).
int digits(const char *pat, uint32_t *p) {
    // Once v reaches 1000 further digits are consumed but not added, so v stays below 10000.
    // "70000" gives 7000, still above 255, and *p ends after the last digit.
    int v = 0;
    while (is_digit(pat[*p])) {
        if (v < 1000) v = v * 10 + (pat[*p] - '0');
        ++*p;
    }
    return v;
}

// The character at offset at as an ordinary character.
bool ordinary(Compiler *c, uint32_t at) {
    // The character at offset at must not be the terminator. A multibyte character is taken whole,
    // so a trail byte equal to a special character never reaches the syntax switches. The offset
    // may lie one past c->pos, which is how an escaping backslash is dropped.
    wchar_t wc;
    int n = tm_decode(&c->tm, c->pattern + at, &wc);
    if (n < 0) return fail(c, REG_ECHAR, int32_t(at));
    if (!compile_char(c, c->pattern + at, n, wc)) return false;
    c->pos = at + uint32_t(n);
    return true;
}

// Adds what can stand at the anchor to the first bytes: anything for ^, but only the end of the
// string, or a newline in newline mode, for $. Clearing last leaves a following repetition without
// an item: "^*" makes the star ordinary in the basic syntax and an error in the extended one.
bool anchor(Compiler *c, uint8_t op) {
    if (!emit(c, &op, 1)) return false;
    if (op == OP_BOL) {
        fb_add_all(c);
    } else {
        fb_add(c, 0);
        if (c->newline) fb_add(c, '\n');
    }
    close_first_bytes(c);
    c->last = -1;
    c->pos++;
    return true;
}

bool backref(Compiler *c, int n) {
    // The group must be closed, not merely opened, so \(a\1\) is refused.
    if (n > c->groups_opened || !c->closed[n]) return fail(c, REG_ESUBREG, int32_t(c->pos));
    if (!compile_backref(c, n)) return false;
    c->pos += 2;
    return true;
}

// ---- basic syntax ---------------------------------------------------------------

// \{m\}, \{m,\}, \{m,n\} at c->pos, after an item.
bool basic_interval(Compiler *c) {
    const char *pat = c->pattern;
    int32_t at = int32_t(c->pos);
    // An item that already carries repetition bits cannot take an interval as well.
    if (rep_of(c->buf[c->last]) != REP_ONCE) return fail(c, REG_BADBR, at);
    uint32_t p = c->pos + 2;
    if (!is_digit(pat[p])) return fail(c, REG_BADBR, at);
    int min = digits(pat, &p), max = min;
    if (pat[p] == ',') {
        ++p;
        // An open upper bound is passed on as 255, so \{2,\} gives 2 and 255, while \{3\} gives 3
        // and 3.
        max = is_digit(pat[p]) ? digits(pat, &p) : kMaxInterval;
    }
    if (!(pat[p] == '\\' && pat[p + 1] == '}')) return fail(c, REG_EBRACE, at);
    p += 2;
    // Both \{0\} and \{300\} are refused here, as is an interval directly followed by a star;
    // \{0,3\} is accepted.
    if (min > max || max == 0 || max > kMaxInterval || pat[p] == '*') return fail(c, REG_BADBR, at);
    if (!apply_repetition(c, REPEAT_INTERVAL, min, max)) return false;
    c->pos = p;
    return true;
}

// c->pos is at the backslash, so the next byte can be read even if it is the terminator. Where the
// backslash is compiled as an ordinary character, only it is consumed, and the main loop then
// meets the brace as a plain character.
bool basic_escape(Compiler *c) {
    char next = c->pattern[c->pos + 1];
    switch (next) {
    case 0: return fail(c, REG_EESCAPE, int32_t(c->pos));
    case '(': {
        if (!open_group(c)) return false;
        c->pos += 2;
        return true;
    }
    case ')': {
        if (!close_group(c)) return false;
        c->pos += 2;
        return true;
    }
    case '{':
        if (c->last >= 0) return basic_interval(c);
        return ordinary(c, c->pos);    // the backslash; the "{" follows as itself
    case '}':
        return ordinary(c, c->pos);    // outside an interval: the backslash, then "}"
    default:
        if (next >= '1' && next <= '9') return backref(c, next - '0');
        return ordinary(c, c->pos + 1);
    }
}

bool basic(Compiler *c) {
    const char *pat = c->pattern;
    while (pat[c->pos]) {
        if (!reserve(c, kHeadroom)) return false;
        uint32_t at = c->pos;
        bool ok;
        switch (pat[at]) {
        // The comma binds looser than the assignment: ok holds the result of the call, and pos
        // moves either way. After a failure the loop ends at once.
        case '.': ok = compile_any(c), c->pos++; break;
        case '[': ok = compile_bracket(c); break;
        case '*':
            if (c->last < 0) ok = ordinary(c, at);
            else ok = apply_repetition(c, REPEAT_STAR, 0, 0), c->pos++;
            break;
        case '^':
            // Opening a group does not count as an item, so ^ is still an anchor in \(^a. Counting
            // the anchor makes the second ^ of "^^a" ordinary.
            if (c->items == 0) ok = anchor(c, OP_BOL), c->items++;
            else ok = ordinary(c, at);
            break;
        case '$':
            // Only the last character of the pattern can be the anchor, so the $ in \(a$\) is
            // ordinary.
            ok = pat[at + 1] == 0 ? anchor(c, OP_EOL) : ordinary(c, at);
            break;
        case '\\': ok = basic_escape(c); break;
        default: ok = ordinary(c, at); break;
        }
        if (!ok) return false;
    }
    return true;
}

// ---- extended syntax ------------------------------------------------------------

// A well-formed {m}, {m,} or {m,n} at *p: its bounds, *p after it.
bool extended_interval(const char *pat, uint32_t *p, int *min, int *max) {
    // Works on a copy of the offset, so *p is unchanged on failure and the caller can compile the
    // brace as an ordinary character.
    uint32_t q = *p + 1;
    if (!is_digit(pat[q])) return false;
    *min = digits(pat, &q);
    *max = *min;
    if (pat[q] == ',') {
        ++q;
        *max = is_digit(pat[q]) ? digits(pat, &q) : kMaxInterval;
    }
    if (pat[q] != '}') return false;
    if (*min > *max || *max == 0 || *max > kMaxInterval) return false;
    *p = q + 1;
    return true;
}

// An item may not follow a $ in the same group and alternative.
bool after_dollar(Compiler *c) {
    // The error offset is that of the $, not of the item after it: "a$b" reports 1.
    int32_t dollar = c->levels[c->depth].dollar;
    return dollar >= 0 ? fail(c, REG_EEOL, dollar) : true;
}

bool extended_repeat(Compiler *c, RepKind kind) {
    // No check for a preceding $ is needed, because anchor clears last and "$*" fails here.
    if (c->last < 0) return fail(c, REG_BADRPT, int32_t(c->pos));
    if (!apply_repetition(c, kind, 0, 0)) return false;
    c->pos++;
    return true;
}

bool extended_brace(Compiler *c) {
    uint32_t p = c->pos;
    int min, max;
    // Unlike in the basic syntax, a malformed or out-of-range interval such as "{,3}", "{0}" or
    // "{2,1}" is no error: the brace stands for itself. A well-formed one without an item is an
    // error.
    if (!extended_interval(c->pattern, &p, &min, &max)) return after_dollar(c) && ordinary(c, c->pos);
    if (c->last < 0) return fail(c, REG_BADBR, int32_t(c->pos));
    if (!apply_repetition(c, REPEAT_INTERVAL, min, max)) return false;
    c->pos = p;
    return true;
}

// "|" separates alternatives except as the first character, before ")" or
// at the end, and where the current alternative holds nothing but anchors
// or nothing at all.
bool bar_is_ordinary(const Compiler *c) {
    const char *pat = c->pattern;
    uint32_t at = c->pos;
    // The test for offset 0 also keeps pat[at - 1] below within the pattern.
    if (at == 0 || pat[at + 1] == ')' || pat[at + 1] == 0) return true;
    if (c->levels[c->depth].alt_items > 0) return false;
    // Anchors are not counted in alt_items, so the bar of "^|a" separates, while the second bar of
    // "a||b" is ordinary.
    return pat[at - 1] != '^' && pat[at - 1] != '$';
}

bool extended(Compiler *c) {
    const char *pat = c->pattern;
    while (pat[c->pos]) {
        if (!reserve(c, kHeadroom)) return false;
        uint32_t at = c->pos;
        bool ok;
        switch (pat[at]) {
        case '.': ok = after_dollar(c) && compile_any(c), c->pos++; break;
        case '[': ok = after_dollar(c) && compile_bracket(c); break;
        case '(': ok = after_dollar(c) && open_group(c), c->pos++; break;
        case ')': ok = close_group(c), c->pos++; break;
        case '^': ok = after_dollar(c) && anchor(c, OP_BOL); break;
        case '$': {
            // The offset is recorded after the check, or the $ would reject itself. In "$$" the
            // second one fails and the first one's offset is reported.
            ok = after_dollar(c) && anchor(c, OP_EOL);
            c->levels[c->depth].dollar = int32_t(at);
            break;
        }
        case '*': ok = extended_repeat(c, REPEAT_STAR); break;
        case '+': ok = extended_repeat(c, REPEAT_PLUS); break;
        case '?': ok = extended_repeat(c, REPEAT_OPT); break;
        case '{': ok = extended_brace(c); break;
        case '|':
            // A separating bar may follow a $, since the rule holds per alternative: "a$|b"
            // compiles, but in "a$|" the bar is ordinary and fails.
            if (bar_is_ordinary(c)) ok = after_dollar(c) && ordinary(c, at);
            else ok = alternate(c), c->pos++;
            break;
        case '\\':
            // Any escaped character is ordinary here, digits included: there are no back
            // references in this syntax, and \1 matches "1".
            if (!pat[at + 1]) ok = fail(c, REG_EESCAPE, int32_t(at));
            else ok = after_dollar(c) && ordinary(c, at + 1);
            break;
        default: ok = after_dollar(c) && ordinary(c, at); break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

}  // namespace rx

using namespace rx;

int _rx_compile(CollateCategory *co, regex_t *re, const char *pattern, int cflags) {
    if (!re) return REG_BADPAT;
    // Clearing comes before the pattern is checked, so re has defined contents even when the
    // pattern is null. co is read without a check and must not be null.
    memset(re, 0, sizeof *re);
    re->cflags = cflags;
    re->weight_min = co->weight_min;
    re->weight_max = co->weight_max;
    if (!pattern) return REG_BADPAT;
    Compiler c;
    memset(&c, 0, sizeof c);
    c.buf = static_cast<uint8_t *>(malloc(kInitialBuffer));
    if (!c.buf) return REG_ESPACE;
    c.cap = kInitialBuffer;
    c.re = re;
    c.pattern = pattern;
    c.extended = cflags & REG_EXTENDED;
    c.icase = cflags & REG_ICASE;
    c.newline = cflags & REG_NEWLINE;
    c.co = co;
    text_model(&c.tm);
    c.weight_form = use_weight_form(co);
    // After the memset 0 would be a valid offset, so the fields that mean "none" need -1. The
    // first-byte state starts open, as nothing compiled so far consumes text.
    c.last = -1;
    c.levels[0].dollar = -1;
    c.levels[0].alt_pos = -1;
    c.levels[0].fb_at_start = true;
    c.fb_open = true;
    bool ok = c.extended ? extended(&c) : basic(&c);
    if (ok) ok = finish(&c);
    if (!ok) {
        // re must not keep a pointer to the freed buffer, nor first bytes from a partly compiled
        // pattern. On success the buffer is not freed here.
        free(c.buf);
        memset(re->first_bytes, 0, sizeof re->first_bytes);
        re->code = nullptr;
        re->erroffset = c.error_at;
        // A step that failed without recording an error is reported as lack of memory, so a
        // failure never returns 0.
        return c.error ? c.error : REG_ESPACE;
    }
    return 0;
}
