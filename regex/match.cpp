// The backtracking matcher: one loop over the program that performs each
// instruction in turn and recurses at every choice (a group that may be
// skipped, an alternation, a repetition; see repeat.cpp).
#include <string.h>
#include "regex/matcher.h"

namespace rx {

// Handles an instruction that carries repetition bits. match returns this result as its own, so
// the call has to cover the repetitions and the whole rest of the program, not just one unit.
int repeat_unit(Matcher *mx, const uint8_t *pc, const char *p, MatchState *st);

// The count bytes of an interval sit between the opcode and the operands, so they are skipped
// before a length byte is read. An OP_STRING of 3 bytes takes 1 + 1 + 3 = 5 bytes, an
// OP_STRING_ICASE of 3 pairs 1 + 1 + 6 = 8. The size of a weight set is not in the program: it
// comes from re, whose weight range must be the one the program was compiled with.
uint32_t instruction_length(const uint8_t *p, const regex_t *re) {
    uint32_t counts = rep_of(*p) == REP_INTERVAL ? 2 : 0;
    const uint8_t *o = p + 1 + counts;
    uint32_t operands;
    switch (op_of(*p)) {
    case OP_ANY: case OP_ANY_MB: case OP_ANY_NL: case OP_BOL: case OP_EOL: case OP_END:
        operands = 0; break;
    case OP_CHAR: case OP_BACKREF: case OP_GROUP_END: case OP_BACKREF_ICASE:
    case OP_BACKREF_ICASE_MB: case OP_GROUP_START: case OP_JUMP:
        operands = 1; break;
    case OP_CHAR_ICASE: case OP_ALT: operands = 2; break;
    case OP_BRACKET: operands = kBracketBytes; break;
    case OP_MBCHAR: case OP_STRING: operands = 1 + uint32_t(o[0]); break;
    case OP_STRING_ICASE_MB: case OP_STRING_ICASE: operands = 1 + 2 * uint32_t(o[0]); break;
    case OP_COLL_BRACKET: operands = weight_set_bytes(re->weight_min, re->weight_max); break;
    default: return 0;
    }
    return 1 + counts + operands;
}

namespace {

// A back reference compared byte for byte, or through the lower-case map.
int backref_length(const char *p, const char *text, uint32_t n, bool fold) {
    // The captured text holds no 0 byte, so the subject's terminator ends the loop as a mismatch
    // before anything past it is read. An empty or unset group has n = 0 and matches with length
    // 0.
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t a = uint8_t(p[i]), b = uint8_t(text[i]);
        if (a == b) continue;
        if (!fold || !a || tolower(a) != tolower(b)) return -1;
    }
    return int(n);
}

// Case-insensitive comparison by wide characters.
int backref_wide_length(const TextModel *tm, const char *p, const char *text, uint32_t n) {
    // The two sides advance by their own character lengths, as the two cases of a letter may
    // differ in size. The result is therefore the distance covered at p, which need not be n.
    const char *q = p, *t = text, *end = text + n;
    while (t < end) {
        if (!*q) return -1;
        int lq, lt;
        wchar_t a = tm_wide_at(tm, q, &lq), b = tm_wide_at(tm, t, &lt);
        if (a != b && towlower(wint_t(a)) != towlower(wint_t(b))) return -1;
        q += lq;
        t += lt;
    }
    return int(q - p);
}

// The terminator is refused before the set is consulted, so a negated set cannot run past the end
// of the subject.
int bracket_length(const Matcher *mx, const uint8_t *set, const char *p) {
    uint8_t b = uint8_t(*p);
    if (!b) return -1;
    // A double-byte character is one unit: in the byte form it belongs to
    // the set when its lead byte does (a negated set or a range over lead
    // bytes holds them; a single lead byte is never a member).
    if (mx->tm.multibyte && p[1] && tm_char_length(&mx->tm, p) == 2) return bit_set(set, b) ? 2 : -1;
    return bit_set(set, b) ? 1 : -1;
}

int coll_length(const Matcher *mx, const uint8_t *set, const char *p, const MatchState *st) {
    if (!*p) return -1;
    const char *end;
    uint32_t w = weight_at(st->collation, &mx->tm, p, &end);
    const regex_t *re = mx->re;
    // The range test must come first: the set holds bits only for weight_min to weight_max,
    // counted from weight_min. With weight_min 10, weight 21 is bit 11, that is bit 3 of byte 1.
    if (w < re->weight_min || w > re->weight_max || !bit_set(set, w - re->weight_min)) return -1;
    return int(end - p);
}

}  // namespace

// Here o points past any count bytes. The result is in bytes and may be 0, for a back reference to
// an empty group, so callers must test for a negative value and not for zero.
int unit_length(const Matcher *mx, uint8_t op, const uint8_t *o, const char *p, const MatchState *st) {
    uint8_t b = uint8_t(*p);
    switch (op) {
    case OP_CHAR: return b == o[0] ? 1 : -1;
    case OP_CHAR_ICASE: return b && (b == o[0] || b == o[1]) ? 1 : -1;
    case OP_ANY: return b ? 1 : -1;
    case OP_ANY_NL: return b && !(b == '\n' && (st->flags & REG_NEWLINE)) ? 1 : -1;
    case OP_ANY_MB:
        if (!b || (b == '\n' && (st->flags & REG_NEWLINE))) return -1;
        return tm_char_length(&mx->tm, p);
    case OP_BRACKET: return bracket_length(mx, o, p);
    case OP_MBCHAR: return same_bytes(p, o + 1, o[0]) ? o[0] : -1;
    case OP_STRING_ICASE_MB:
        return same_bytes(p, o + 1, o[0]) || same_bytes(p, o + 1 + o[0], o[0]) ? o[0] : -1;
    case OP_BACKREF: case OP_BACKREF_ICASE: case OP_BACKREF_ICASE_MB: {
        // The group number comes from the program and indexes the state's arrays, so it is checked
        // before group_text uses it.
        if (o[0] < 1 || o[0] > kMaxGroups) return -1;
        const char *text;
        uint32_t n = group_text(st, o[0], &text);
        if (op == OP_BACKREF_ICASE_MB) return backref_wide_length(&mx->tm, p, text, n);
        return backref_length(p, text, n, op == OP_BACKREF_ICASE);
    }
    case OP_COLL_BRACKET: return coll_length(mx, o, p, st);
    default: return -1;
    }
}

namespace {

bool valid_group(const regex_t *re, int n) { return n >= 1 && n <= kMaxGroups && re->group_start[n] && re->group_end[n]; }

// An alternation: every alternative on its own copy of the state; the one
// whose match ends farthest wins (the first among equals), and one that
// reaches the end of the subject is taken at once.
int alternation(Matcher *mx, const uint8_t *pc, const char *p, MatchState *st) {
    // Each call of match runs an alternative and everything after it to OP_END, so the ends
    // compared are those of whole matches. best has no value until have is set.
    MatchState best;
    bool have = false;
    const uint8_t *end = mx->re->code + mx->re->code_length;
    for (const uint8_t *alt = pc;;) {
        // The distance counts from this ALT's opcode, high byte first: bytes 1 and 4 give 260.
        // Zero marks the last alternative.
        uint32_t distance = uint32_t(alt[1]) << 8 | alt[2];
        MatchState copy = *st;
        int r = match(mx, alt + kAltBytes, p, &copy);
        if (r == REG_ESPACE) return r;
        if (r == 0) {
            // No other alternative can end farther than the terminator, so the search stops here.
            if (!*copy.match_end) {
                *st = copy;
                return 0;
            }
            if (!have || copy.match_end > best.match_end) best = copy, have = true;
        }
        if (!distance) break;
        alt += distance;
        if (alt >= end || op_of(*alt) != OP_ALT) return REG_BADPAT;
    }
    // A kBolNever from one alternative is not passed on, because another one without ^ may still
    // match at a later start.
    if (!have) return REG_NOMATCH;
    *st = best;
    return 0;
}

}  // namespace

// Runs the program from pc against the subject at p. Every call counts one step, however many
// instructions its loop performs; the counter lives in mx, so copying a state never resets it. On
// failure st may already have been changed, for example by OP_GROUP_END, so a caller with another
// choice left must pass a copy.
int match(Matcher *mx, const uint8_t *pc, const char *p, MatchState *st) {
    // The depth and step bounds.
    if (reinterpret_cast<const char *>(__builtin_frame_address(0)) < mx->stack_floor ||
        ++mx->steps > mx->step_budget)
        return REG_ESPACE;
    const regex_t *re = mx->re;
    for (;;) {
        uint8_t opcode = *pc, op = op_of(opcode);
        // This test precedes the switch, so the cases below, OP_GROUP_END included, see only
        // instructions without count bytes, and their operands start at pc + 1.
        if (rep_of(opcode) != REP_ONCE) return repeat_unit(mx, pc, p, st);
        switch (op) {
        case OP_CHAR:
            if (uint8_t(*p) != pc[1]) return REG_NOMATCH;
            ++p, pc += 2;
            continue;
        case OP_STRING: {
            uint32_t n = pc[1];
            if (!same_bytes(p, pc + 2, n)) return REG_NOMATCH;
            p += n, pc += 2 + n;
            continue;
        }
        case OP_STRING_ICASE: {
            uint32_t n = pc[1];
            const uint8_t *pair = pc + 2;
            // The pairs are interleaved, so pair ends up on the next instruction. The test for 0
            // stops the loop at the end of the subject.
            for (uint32_t i = 0; i < n; ++i, pair += 2) {
                uint8_t b = uint8_t(p[i]);
                if (!b || (b != pair[0] && b != pair[1])) return REG_NOMATCH;
            }
            p += n, pc = pair;
            continue;
        }
        case OP_BOL:
            if (!(st->flags & REG_NOTBOL) && p == st->string_start) {
                ++pc;
                continue;
            }
            // Without REG_NEWLINE only string_start can satisfy ^, so later starts are pointless.
            // With it, the position is compared with string_start before p[-1] is read.
            if (!(st->flags & REG_NEWLINE)) return kBolNever;
            if (p > st->string_start && p[-1] == '\n') {
                ++pc;
                continue;
            }
            return REG_NOMATCH;
        case OP_EOL:
            // A newline is tested but not consumed. REG_NOTEOL affects only the terminator, not a
            // newline under REG_NEWLINE.
            if ((!*p && !(st->flags & REG_NOTEOL)) || (*p == '\n' && (st->flags & REG_NEWLINE))) {
                ++pc;
                continue;
            }
            return REG_NOMATCH;
        case OP_GROUP_START: {
            int n = pc[1];
            if (!valid_group(re, n)) return REG_BADPAT;
            // The recursion covers the group and the rest of the program. Working on a copy leaves
            // st as it was, so skipping the group after a failure does not leave a half-set start
            // behind.
            MatchState copy = *st;
            copy.groups[n][0] = p;
            copy.counts[n] = 0;
            int r = match(mx, pc + 2, p, &copy);
            if (r == 0) {
                *st = copy;
                return 0;
            }
            if (r == REG_ESPACE || r == REG_BADPAT) return r;
            // A group that may occur zero times is skipped.
            const uint8_t *ge = re->group_end[n];
            int32_t min, extra;
            // The repetition is recorded on the GROUP_END. For (ab)* at "xy" the body fails, the
            // minimum is 0, and the loop goes on after the GROUP_END; an unrepeated group, or one
            // with a higher minimum, fails here.
            if (!rep_counts(ge, &min, &extra) || min != 0) return r;
            pc = ge + instruction_length(ge, re);
            continue;
        }
        case OP_GROUP_END: {
            int n = pc[1];
            if (n < 1 || n > kMaxGroups) return REG_BADPAT;
            st->groups[n][1] = p;
            pc += 2;
            continue;
        }
        case OP_ALT: return alternation(mx, pc, p, st);
        case OP_JUMP: {
            int n = pc[1];
            if (n != 0 && !valid_group(re, n)) return REG_BADPAT;
            // Continues at the GROUP_END itself and not after it, so that the group's end is
            // recorded and its repetition is applied.
            pc = re->group_end[n];
            continue;
        }
        case OP_END:
            st->match_end = p;
            return 0;
        default: {
            // Must precede the advance below: instruction_length gives 0 for an unknown opcode,
            // which would leave pc in place.
            if (!is_unit(op)) return REG_BADPAT;
            int len = unit_length(mx, op, pc + 1, p, st);
            if (len < 0) return REG_NOMATCH;
            p += len;
            pc += instruction_length(pc, re);
            continue;
        }
        }
    }
}

}  // namespace rx
