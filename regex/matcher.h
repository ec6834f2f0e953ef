// matcher.h - the state of one regexec and the single-item tests shared by
// the matcher's loop (match.cpp) and its repetitions (repeat.cpp).
#pragma once

#include <ctype.h>
#include <wctype.h>
#include "regex/program.h"

namespace rx {

// Copied whole whenever the matcher tries an alternative.
struct MatchState {
    int flags;                    // execution flags | compile flags
    const char *string_start;
    const char *match_end;
    CollateCategory *collation;
    int counts[kMaxGroups + 1];   // iterations of each repeated group so far
    const char *groups[kMaxGroups + 1][2];   // start, end of each group's last text
};
static_assert(sizeof(MatchState) == 136);

// The per-call context, on the caller's stack like the states.
struct Matcher {
    const regex_t *re;
    TextModel tm;
    bool has_groups;              // failed attempts may change the state: copy it
    const char *stack_floor;      // the matcher's frames stay above this address
    uint32_t steps;
    uint32_t step_budget;
};

// The matcher proper: 0 matched (state holds match_end and the groups),
// 1 failed, 2 bad program, 12 past the depth or step bound, 15 a failed ^
// that no later start position can pass either.
int match(Matcher *mx, const uint8_t *pc, const char *p, MatchState *st);

// The rest of the program from q on a copy of the state (when the program
// has groups); the copy becomes the state on success.
inline int try_rest(Matcher *mx, const uint8_t *next, const char *q, MatchState *st) {
    if (!mx->has_groups) return match(mx, next, q, st);
    MatchState copy = *st;
    int r = match(mx, next, q, &copy);
    if (r == 0) *st = copy;
    return r;
}

// A failure at one choice: another choice may still succeed.
inline bool keeps_trying(int r) { return r == REG_NOMATCH || r == kBolNever; }

inline bool bit_set(const uint8_t *set, uint32_t v) { return set[v >> 3] & (1u << (v & 7)); }

// Bytes s and t agree for n bytes (t holds no 0 byte, so a shorter s stops
// at its terminator).
inline bool same_bytes(const char *s, const uint8_t *t, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (uint8_t(s[i]) != t[i]) return false;
    return true;
}

// The text of group n (start, length); length 0 for an unset group.
inline uint32_t group_text(const MatchState *st, int n, const char **start) {
    const char *s = st->groups[n][0], *e = st->groups[n][1];
    *start = s;
    return s && e && e > s ? uint32_t(e - s) : 0;
}

// Operations that may carry repetition bits (GROUP_END aside).
inline bool is_unit(uint8_t op) {
    switch (op) {
    case OP_CHAR: case OP_ANY: case OP_BRACKET: case OP_BACKREF: case OP_CHAR_ICASE:
    case OP_BACKREF_ICASE: case OP_MBCHAR: case OP_STRING_ICASE_MB: case OP_ANY_MB:
    case OP_BACKREF_ICASE_MB: case OP_COLL_BRACKET: case OP_ANY_NL:
        return true;
    default:
        return false;
    }
}

// Units whose occurrences may differ in length.
inline bool is_variable(const Matcher *mx, uint8_t op) {
    return op == OP_ANY_MB || op == OP_COLL_BRACKET || op == OP_BACKREF_ICASE_MB ||
           (op == OP_BRACKET && mx->tm.multibyte);
}

// The length of one occurrence of the unit op (operands o) at p, or -1.
int unit_length(const Matcher *mx, uint8_t op, const uint8_t *o, const char *p, const MatchState *st);

}  // namespace rx
