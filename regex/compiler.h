// compiler.h - the state of one regcomp and the operations that build the
// program (compiler.cpp: buffer, items and repetitions; bracket.cpp:
// bracket expressions; regcomp.cpp: the two syntaxes).
#pragma once

#include "regex/program.h"

namespace rx {

constexpr uint32_t kBufferStep = 128;
constexpr uint32_t kHeadroom = 10;

// One level of grouping: the top level (group 0) or an open group.
struct Level {
    int group;
    int32_t paren;            // pattern offset of the "(" (top level: 0)
    uint32_t alt_start;       // program offset where the current alternative starts
    int32_t alt_pos;          // program offset of the current alternative's ALT, or -1
    int alt_items;            // items compiled in the current alternative
    int32_t dollar;           // pattern offset of a $ in the current alternative, or -1
    bool fb_at_start;         // first-byte state where the level began
    bool fb_any_alt_open;     // some finished alternative left the state open
};

struct Compiler {
    regex_t *re;
    const char *pattern;
    uint32_t pos;             // offset of the character being compiled
    bool extended, icase, newline;
    TextModel tm;
    CollateCategory *co;
    bool weight_form;

    uint8_t *buf;
    uint32_t len, cap;
    int error;
    int32_t error_at;

    int32_t last;             // program offset of the last item, or -1
    bool last_fb_before;      // first-byte state before the last item
    int items;                // items compiled so far (a group's opening is none)
    int groups_opened;
    bool closed[kMaxGroups + 1];
    int32_t group_pos[2][kMaxGroups + 1];   // program offsets of GROUP_START and GROUP_END
    Level levels[kMaxGroups + 1];
    int depth;                // index of the innermost level
    bool fb_open;             // every item so far may match the empty string
};

// ---- compiler.cpp ---------------------------------------------------------------
bool fail(Compiler *c, int error, int32_t at);
bool reserve(Compiler *c, uint32_t n);
bool emit(Compiler *c, const uint8_t *bytes, uint32_t n);
bool insert_at(Compiler *c, uint32_t at, uint32_t n);

void fb_add(Compiler *c, uint8_t b);
void fb_add_all(Compiler *c);
// A new item begins at offset at: it becomes the last item.
void begin_item(Compiler *c, uint32_t at);
void close_first_bytes(Compiler *c);

bool compile_char(Compiler *c, const char *s, int length, wchar_t wc);
bool compile_any(Compiler *c);
bool compile_backref(Compiler *c, int group);

enum RepKind { REPEAT_STAR, REPEAT_PLUS, REPEAT_OPT, REPEAT_INTERVAL };
// Apply a repetition to the last item (which exists); for an interval
// min and max give its bounds.
bool apply_repetition(Compiler *c, RepKind kind, int min, int max);

bool open_group(Compiler *c);
bool close_group(Compiler *c);
bool alternate(Compiler *c);
bool finish(Compiler *c);

// ---- bracket.cpp -----------------------------------------------------------------
// Compile the bracket expression whose "[" is at c->pos; on success c->pos
// is the offset after its "]".
bool compile_bracket(Compiler *c);

}  // namespace rx
