// Repetitions in the matcher: a repeated single item (the mandatory
// occurrences, then as many more as the count allows, then backing off one
// occurrence at a time), and a repeated group (one more iteration first,
// then the rest of the program after the group).
#include <string.h>
#include "regex/matcher.h"

namespace rx {

namespace {

constexpr uint32_t kChunk = 256;

// Occurrences scanned count against the step bound like matcher calls;
// the next call of the matcher enforces it.
void charge(Matcher *mx, uint32_t units) {
    if (mx->steps >= mx->step_budget) return;
    uint32_t room = mx->step_budget - mx->steps;
    mx->steps = units < room ? mx->steps + units : mx->step_budget;
}

// One attempt at the rest of the program after a number of occurrences.
int attempt(Matcher *mx, const uint8_t *next, const char *q, MatchState *st) {
    int r = try_rest(mx, next, q, st);
    // A failed ^ here says nothing about fewer occurrences: keep backing off.
    return r == kBolNever ? REG_NOMATCH : r;
}

// The first byte the rest of the program needs, or -1 when it needs none in
// particular; positions with another byte are not tried.
int needed_byte(const uint8_t *next) {
    switch (*next) {
    case OP_CHAR: return next[1];
    case OP_STRING: return next[2];
    default: return -1;
    }
}

// Greedy occurrences of a fixed-width unit from p, at most limit.
uint32_t count_fixed(const Matcher *mx, uint8_t op, const uint8_t *o, const char *p, uint32_t width,
                     uint32_t limit, const MatchState *st) {
    uint32_t k = 0;
    switch (op) {
    case OP_ANY:
        if (limit == uint32_t(kUnbounded)) {
            size_t n = strlen(p);
            return n < limit ? uint32_t(n) : limit;
        }
        while (k < limit && p[k]) ++k;
        return k;
    case OP_ANY_NL:
        if (st->flags & REG_NEWLINE)
            while (k < limit && p[k] && p[k] != '\n') ++k;
        else
            while (k < limit && p[k]) ++k;
        return k;
    case OP_CHAR:
        while (k < limit && uint8_t(p[k]) == o[0]) ++k;
        return k;
    case OP_BRACKET:
        while (k < limit && p[k] && bit_set(o, uint8_t(p[k]))) ++k;
        return k;
    default:
        while (k < limit && unit_length(mx, op, o, p, st) >= 0) p += width, ++k;
        return k;
    }
}

// The width of every occurrence of a fixed-width unit.
uint32_t unit_width(uint8_t op, const uint8_t *o, const MatchState *st) {
    switch (op) {
    case OP_MBCHAR: case OP_STRING_ICASE_MB: return o[0];
    case OP_BACKREF: case OP_BACKREF_ICASE: {
        const char *text;
        return o[0] >= 1 && o[0] <= kMaxGroups ? group_text(st, o[0], &text) : 0;
    }
    default: return 1;
    }
}

int back_off_fixed(Matcher *mx, uint8_t op, const uint8_t *o, const uint8_t *next, const char *base,
                   uint32_t limit, MatchState *st) {
    uint32_t width = unit_width(op, o, st);
    if (width == 0) return attempt(mx, next, base, st);
    uint32_t k = count_fixed(mx, op, o, base, width, limit, st);
    charge(mx, k);
    int need = needed_byte(next);
    for (uint32_t j = k + 1; j-- > 0;) {
        const char *q = base + size_t(j) * width;
        if (need >= 0 && uint8_t(*q) != need) continue;
        int r = attempt(mx, next, q, st);
        if (r != REG_NOMATCH) return r;
    }
    return REG_NOMATCH;
}

// Try the rest after each of count occurrences of a variable-width unit
// that follow from, farthest first.  Up to kChunk positions are recorded;
// a longer run is cut into kChunk stretches, each gone through the same
// way, so that backing off steps over whole characters without recursion
// per character.
int back_off_run(Matcher *mx, uint8_t op, const uint8_t *o, const uint8_t *next, const char *from,
                 uint32_t count, MatchState *st) {
    if (count == 0) return REG_NOMATCH;
    if (count <= kChunk) {
        const char *ends[kChunk];
        const char *q = from;
        for (uint32_t i = 0; i < count; ++i) ends[i] = q += unit_length(mx, op, o, q, st);
        for (uint32_t i = count; i-- > 0;) {
            int r = attempt(mx, next, ends[i], st);
            if (r != REG_NOMATCH) return r;
        }
        return REG_NOMATCH;
    }
    uint32_t stride = (count + kChunk - 1) / kChunk;
    const char *starts[kChunk];
    uint32_t stretches = 0;
    const char *q = from;
    for (uint32_t done = 0; done < count; ++stretches) {
        starts[stretches] = q;
        for (uint32_t i = 0; i < stride && done < count; ++i, ++done) q += unit_length(mx, op, o, q, st);
    }
    for (uint32_t s = stretches; s-- > 0;) {
        uint32_t n = s == stretches - 1 ? count - s * stride : stride;
        int r = back_off_run(mx, op, o, next, starts[s], n, st);
        if (r != REG_NOMATCH) return r;
    }
    return REG_NOMATCH;
}

int back_off_variable(Matcher *mx, uint8_t op, const uint8_t *o, const uint8_t *next, const char *base,
                      uint32_t limit, MatchState *st) {
    uint32_t k = 0;
    for (const char *q = base; k < limit; ++k) {
        int len = unit_length(mx, op, o, q, st);
        if (len < 0) break;
        q += len;
    }
    charge(mx, 2 * k);
    int r = back_off_run(mx, op, o, next, base, k, st);
    if (r != REG_NOMATCH) return r;
    return attempt(mx, next, base, st);
}

// A repeated group at its GROUP_END.
int repeat_group(Matcher *mx, const uint8_t *pc, const char *p, MatchState *st, int32_t min,
                 int32_t extra) {
    const regex_t *re = mx->re;
    const uint8_t *o = operands(pc);
    int n = o[0];
    if (n < 1 || n > kMaxGroups || !re->group_start[n]) return REG_BADPAT;
    const uint8_t *after = o + 1;
    st->groups[n][1] = p;
    if (st->groups[n][0] == p) {
        // An empty iteration ends the repetition.
        return st->counts[n] < min ? match(mx, after, p, st) : REG_NOMATCH;
    }
    st->counts[n]++;
    if (int64_t(st->counts[n]) >= int64_t(min) + extra) return match(mx, after, p, st);
    // One more iteration: the body again from here.
    MatchState copy = *st;
    copy.groups[n][0] = p;
    int r = match(mx, re->group_start[n] + 2, p, &copy);
    if (r == 0) {
        *st = copy;
        return 0;
    }
    if (keeps_trying(r) && st->counts[n] >= min) return match(mx, after, p, st);
    return r;
}

}  // namespace

int repeat_unit(Matcher *mx, const uint8_t *pc, const char *p, MatchState *st) {
    int32_t min, extra;
    uint8_t op = op_of(*pc);
    if (!rep_counts(pc, &min, &extra)) return REG_BADPAT;
    if (op == OP_GROUP_END) return repeat_group(mx, pc, p, st, min, extra);
    uint32_t len = instruction_length(pc, mx->re);
    if (!is_unit(op) || !len) return REG_BADPAT;
    const uint8_t *o = operands(pc), *next = pc + len;
    for (int32_t i = 0; i < min; ++i) {
        int n = unit_length(mx, op, o, p, st);
        if (n < 0) return REG_NOMATCH;
        p += n;
    }
    uint32_t limit = uint32_t(extra);
    if (is_variable(mx, op)) return back_off_variable(mx, op, o, next, p, limit, st);
    return back_off_fixed(mx, op, o, next, p, limit, st);
}

}  // namespace rx
