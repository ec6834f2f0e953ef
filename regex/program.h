// program.h - the compiled form of a regular expression, shared by the
// compiler and the matcher.
//
// A program is a sequence of instructions.  Each starts with an opcode
// byte: the low 5 bits name the operation, the top 3 bits the repetition
// of the item.  An interval (REP_INTERVAL) is followed by two count bytes,
// the minimum and the number of further optional occurrences, before the
// operands.  Only items that consume text carry repetition bits; a
// repeated group carries them on its GROUP_END.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <regex.h>
#include "locale/objects.h"

namespace rx {

enum Op : uint8_t {
    OP_CHAR = 1,              // c
    OP_ANY = 2,               // any byte but 0
    OP_BRACKET = 3,           // 32-byte set
    OP_BACKREF = 4,           // group
    OP_GROUP_END = 5,         // group
    OP_CHAR_ICASE = 6,        // c, other case
    OP_BACKREF_ICASE = 7,     // group
    OP_MBCHAR = 8,            // n, n bytes
    OP_STRING_ICASE_MB = 9,   // n, n bytes, n bytes of the other case
    OP_ANY_MB = 10,           // one character, not 0 (nor newline under REG_NEWLINE)
    OP_BACKREF_ICASE_MB = 11, // group
    OP_COLL_BRACKET = 12,     // weight set of (max - min) / 8 + 1 bytes
    OP_ANY_NL = 13,           // any byte but 0 and newline
    OP_STRING = 14,           // n (1-255), n bytes
    OP_STRING_ICASE = 15,     // n, n pairs (c, other case)
    OP_BOL = 16,
    OP_EOL = 17,
    OP_GROUP_START = 18,      // group
    OP_ALT = 19,              // distance to the next ALT (high byte first), 0 in the last
    OP_JUMP = 20,             // group: continue at its GROUP_END (0: at END)
    OP_END = 31,
};

enum Rep : uint8_t {
    REP_ONCE = 0x00,
    REP_INTERVAL = 0x80,
    REP_PLUS = 0xA0,
    REP_OPT = 0xC0,
    REP_STAR = 0xE0,
};

constexpr uint8_t kOpMask = 0x1F;
constexpr uint8_t kRepMask = 0xE0;
constexpr int kMaxGroups = 9;
constexpr int kMaxInterval = 255;
constexpr int kStringMax = 255;
constexpr int kBracketBytes = 32;
constexpr int kAltBytes = 3;
constexpr int32_t kUnbounded = 0x7FFFFFFE;   // the "further occurrences" of + and *

// Result codes inside the engine besides the public ones.
constexpr int kBolNever = 15;   // a failed ^: no later start position can match either

inline uint8_t op_of(uint8_t opcode) { return opcode & kOpMask; }
inline uint8_t rep_of(uint8_t opcode) { return opcode & kRepMask; }

// The minimum and further occurrences of a repetition; false for bits that
// name no repetition.  p is the opcode.
inline bool rep_counts(const uint8_t *p, int32_t *min, int32_t *extra) {
    switch (rep_of(*p)) {
    case REP_INTERVAL: *min = p[1]; *extra = p[2]; return true;
    case REP_PLUS: *min = 1; *extra = kUnbounded; return true;
    case REP_OPT: *min = 0; *extra = 1; return true;
    case REP_STAR: *min = 0; *extra = kUnbounded; return true;
    default: return false;
    }
}

// Bytes of a weight set for the weight range of a program.
inline uint32_t weight_set_bytes(uint16_t wmin, uint16_t wmax) {
    return wmax >= wmin ? uint32_t(wmax - wmin) / 8 + 1 : 1;
}

// The operands of the instruction at p (after its count bytes), and the
// instruction's total length; 0 for an unknown opcode.
uint32_t instruction_length(const uint8_t *p, const regex_t *re);
inline const uint8_t *operands(const uint8_t *p) { return p + (rep_of(*p) == REP_INTERVAL ? 3 : 1); }

// ---- text model -------------------------------------------------------------
// How the engine reads characters: bytes, or multibyte characters of the
// current character map (the built-in double-byte map decoded in place).
struct TextModel {
    bool multibyte;
    bool builtin_map;             // decode with the lead-byte ranges below
    uint8_t lead[16];             // pairs of first and last lead byte, ended by a 0
    CharmapCategory *cm;
    int mb_max;
};

void text_model(TextModel *tm);

inline bool tm_is_lead(const TextModel *tm, uint8_t b) {
    for (int i = 0; i < 16 && tm->lead[i] && tm->lead[i + 1]; i += 2)
        if (b >= tm->lead[i] && b <= tm->lead[i + 1]) return true;
    return false;
}

// The length of the character at s, at least 1 (an invalid sequence counts
// as its first byte); s is not at the terminating 0.
inline int tm_char_length(const TextModel *tm, const char *s) {
    if (!tm->multibyte) return 1;
    if (tm->builtin_map) return tm_is_lead(tm, uint8_t(s[0])) && s[1] ? 2 : 1;
    int n = tm->cm->mblen(tm->cm, s, size_t(tm->mb_max));
    return n < 1 ? 1 : n;
}

// One character for the compiler: its length (0 at the terminator, -1 for
// an invalid sequence) and its wide value.
int tm_decode(const TextModel *tm, const char *s, wchar_t *wc);

// The wide value of the character at s for the matcher (an invalid sequence
// counts as its first byte); *len gets its length.
wchar_t tm_wide_at(const TextModel *tm, const char *s, int *len);

// The other case of a single-byte character: toupper, or tolower when
// toupper leaves it unchanged.
int other_case(int c);
wchar_t other_case_wide(wchar_t wc);

// ---- collation weights --------------------------------------------------------
// Bracket expressions use the weight form when the collation object has a
// table or describes 256 or more wide characters.
bool use_weight_form(const CollateCategory *co);
// The weight of a character, and of a collating element of element_table.
uint32_t char_weight(const CollateCategory *co, wchar_t wc);
uint32_t element_weight(const CollateCategory *co, const CollateElement *el);
// The weight of the collating element at s and where it ends.
uint32_t weight_at(const CollateCategory *co, const TextModel *tm, const char *s, const char **end);

}  // namespace rx

static_assert(sizeof(regex_t) == 364);
static_assert(offsetof(regex_t, code) == 4);
static_assert(offsetof(regex_t, weight_min) == 20);
static_assert(offsetof(regex_t, group_start) == 24);
static_assert(offsetof(regex_t, group_end) == 64);
static_assert(offsetof(regex_t, first_bytes) == 104);
static_assert(sizeof(regmatch_t) == 12);

// The built-in engine's entry points below the public functions.
int _rx_compile(CollateCategory *co, regex_t *re, const char *pattern, int cflags);
int _rx_execute(CollateCategory *co, const regex_t *re, const char *string, size_t nmatch,
                regmatch_t *pmatch, int eflags);
