// regexec's engine: the scan over start positions through the first-byte
// table, the depth and step bounds, and the report of the match.
#include <string.h>
#include "regex/matcher.h"
#include "runtime/guard.h"

namespace rx {

namespace {

// The matcher's frames may use the stack below the caller's frame down to
// a margin above the thread's stack limit (64 KiB, or a quarter of what is
// left when that is less than 256 KiB), and at most 8 MiB of it; without
// a known limit, 256 KiB.
constexpr uint32_t kStackMargin = 64 * 1024;
constexpr uint32_t kStackMost = 8 * 1024 * 1024;
constexpr uint32_t kStackUnknown = 256 * 1024;
// Work per regexec: calls of the matcher and occurrences of repeated items
// scanned.
constexpr uint32_t kStepBudget = 1u << 26;

const char *stack_floor(const char *here) {
    HostThreadInfo *tib = _crt_tib();
    const char *limit = tib ? static_cast<const char *>(tib->stack_limit) : nullptr;
    uint32_t room = kStackUnknown;
    if (limit && here > limit) {
        uint32_t left = uint32_t(here - limit);
        uint32_t margin = left / 4 < kStackMargin ? left / 4 : kStackMargin;
        room = left - margin;
    }
    if (room > kStackMost) room = kStackMost;
    return here - room;
}

bool program_has_groups(const regex_t *re) {
    for (int n = 1; n <= kMaxGroups; ++n)
        if (re->group_start[n]) return true;
    return false;
}

// The byte every match begins with when the program starts with a literal
// (single-byte text only), else -1: the scan then skips with strchr.
int leading_byte(const regex_t *re, const TextModel *tm) {
    if (tm->multibyte) return -1;
    if (re->code[0] == OP_CHAR) return re->code[1];
    if (re->code[0] == OP_STRING) return re->code[2];
    return -1;
}

regoff_t offset(const char *string, const char *p) { return regoff_t(p - string); }

void report(const regex_t *re, const char *string, const char *start, const MatchState *st,
            size_t nmatch, regmatch_t *pmatch) {
    if (nmatch == 0 || !pmatch || (re->cflags & REG_NOSUB)) return;
    pmatch[0].rm_so = offset(string, start);
    pmatch[0].rm_eo = offset(string, st->match_end);
    pmatch[0].start_state = pmatch[0].end_state = 0;
    for (size_t i = 1; i < nmatch && i <= size_t(kMaxGroups); ++i) {
        const char *s = st->groups[i][0], *e = st->groups[i][1];
        bool empty = !s || !e || e <= s;
        pmatch[i].rm_so = empty ? -1 : offset(string, s);
        pmatch[i].rm_eo = empty ? -1 : offset(string, e);
        pmatch[i].start_state = pmatch[i].end_state = 0;
    }
}

}  // namespace

}  // namespace rx

using namespace rx;

int _rx_execute(CollateCategory *co, const regex_t *re, const char *string, size_t nmatch,
                regmatch_t *pmatch, int eflags) {
    if (!re || !re->code || !string) return REG_BADPAT;
    Matcher mx;
    mx.re = re;
    text_model(&mx.tm);
    mx.has_groups = program_has_groups(re);
    mx.stack_floor = stack_floor(static_cast<const char *>(__builtin_frame_address(0)));
    mx.steps = 0;
    mx.step_budget = kStepBudget;
    MatchState st;
    memset(&st, 0, sizeof st);
    st.flags = re->cflags | eflags;
    st.string_start = string;
    st.collation = co;
    const uint8_t *first = re->first_bytes;
    const char *p = string;
    int r = REG_NOMATCH;
    int lead = leading_byte(re, &mx.tm);
    for (;;) {
        if (lead >= 0) {
            p = strchr(p, lead);
            if (!p) break;
        } else if (mx.tm.multibyte)
            while (*p && !first[uint8_t(*p)]) p += tm_char_length(&mx.tm, p);
        else
            while (*p && !first[uint8_t(*p)]) ++p;
        if (!*p && !first[0]) break;
        r = match(&mx, re->code, p, &st);
        if (r != REG_NOMATCH || !*p) break;
        if (mx.has_groups) {
            // A failed attempt may have left group text behind.
            memset(st.counts, 0, sizeof st.counts);
            memset(st.groups, 0, sizeof st.groups);
        }
        p += tm_char_length(&mx.tm, p);
    }
    if (r == kBolNever) return REG_NOMATCH;
    if (r != 0) return r;
    report(re, string, p, &st, nmatch, pmatch);
    return 0;
}
