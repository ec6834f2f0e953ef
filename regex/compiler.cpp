// The regular-expression compiler's program building: the growing buffer,
// characters and other items, repetitions, groups, alternation, the
// first-byte table and the finished program.
#include <stdlib.h>
#include <string.h>
#include "regex/compiler.h"

namespace rx {

// Builds the program in a byte buffer, item by item, and hands it to the regex_t in finish.
// begin_item notes where the newest item starts, so that a following character can join it or a
// repetition can change it. Alongside, a table collects the bytes a match can begin with; fb_open
// tells whether the next item may still come first. Each open group has a Level with its
// alternation and first-byte state. Failures travel up as false, and fail keeps the first error
// and its position.
bool fail(Compiler *c, int error, int32_t at) {
    if (!c->error) {
        c->error = error;
        c->error_at = at;
    }
    return false;
}

// Room for n more bytes; the buffer grows in multiples of 128 bytes by
// allocate, copy and free.
bool reserve(Compiler *c, uint32_t n) {
    // A successful call may move the buffer, so code here keeps offsets across it and takes
    // pointers afterwards.
    if (c->cap - c->len >= n) return true;
    uint32_t want = c->len + n;
    uint32_t grown = c->cap + c->cap / 2;
    if (grown < want) grown = want;
    // With cap 128, len 120 and n 10, want is 130, one and a half times cap is 192, and rounding
    // up gives 256.
    grown = (grown + kBufferStep - 1) / kBufferStep * kBufferStep;
    uint8_t *fresh = static_cast<uint8_t *>(malloc(grown));
    if (!fresh) return fail(c, REG_ESPACE, int32_t(c->pos));
    memcpy(fresh, c->buf, c->len);
    free(c->buf);
    c->buf = fresh;
    c->cap = grown;
    return true;
}

// The bytes must not lie in c->buf itself, because reserve may free that buffer before the copy.
bool emit(Compiler *c, const uint8_t *bytes, uint32_t n) {
    if (!reserve(c, n)) return false;
    memcpy(c->buf + c->len, bytes, n);
    c->len += n;
    return true;
}

// Open a gap of n bytes at offset at.
bool insert_at(Compiler *c, uint32_t at, uint32_t n) {
    // The gap is left unfilled and stored offsets are not adjusted; both are up to the caller.
    if (!reserve(c, n)) return false;
    memmove(c->buf + at + n, c->buf + at, c->len - at);
    c->len += n;
    return true;
}

static void remove_at(Compiler *c, uint32_t at, uint32_t n) {
    memmove(c->buf + at, c->buf + at + n, c->len - at - n);
    c->len -= n;
}

// ---- first bytes --------------------------------------------------------------

void fb_add(Compiler *c, uint8_t b) {
    if (c->fb_open) c->re->first_bytes[b] = 1;
}

void fb_add_all(Compiler *c) {
    if (c->fb_open) memset(c->re->first_bytes, 1, sizeof c->re->first_bytes);
}

void close_first_bytes(Compiler *c) { c->fb_open = false; }

// Must run before the item adds its first bytes and closes the state: last_fb_before keeps the
// earlier state, which apply_repetition restores when the item turns out to be optional.
void begin_item(Compiler *c, uint32_t at) {
    c->last = int32_t(at);
    c->last_fb_before = c->fb_open;
    c->items++;
    c->levels[c->depth].alt_items++;
}

// ---- items ----------------------------------------------------------------------

// Append a single-byte character to the last item when it is a plain
// CHAR or STRING (CHAR_ICASE or STRING_ICASE under REG_ICASE) with room.
static bool merge_char(Compiler *c, uint8_t b, uint8_t other, bool *merged) {
    *merged = false;
    // There is no item to join right after a group opens or an alternative begins.
    if (c->last < 0) return true;
    // The whole opcode byte is compared, repetition included, so in "a*b" the "b" starts an item
    // of its own.
    uint8_t op = c->buf[c->last];
    uint32_t need = 0;
    if (!c->icase && op == OP_CHAR) need = 2;
    else if (!c->icase && op == OP_STRING && c->buf[c->last + 1] < kStringMax) need = 1;
    else if (c->icase && op == OP_CHAR_ICASE) need = 3;
    else if (c->icase && op == OP_STRING_ICASE && c->buf[c->last + 1] < kStringMax) need = 2;
    else return true;
    if (!reserve(c, need)) return false;
    uint8_t *it = c->buf + c->last;
    if (op == OP_CHAR) {
        it[0] = OP_STRING;
        // The old character moves from it[1] to it[2] before the count replaces it: CHAR a becomes
        // STRING 2 a b, two bytes longer.
        it[3] = b;
        it[2] = it[1];
        it[1] = 2;
        c->len += 2;
    } else if (op == OP_STRING) {
        it[2 + it[1]] = b;
        it[1]++;
        c->len += 1;
    } else if (op == OP_CHAR_ICASE) {
        uint8_t c1 = it[1], o1 = it[2];
        it[0] = OP_STRING_ICASE;
        it[1] = 2;
        it[2] = c1;
        it[3] = o1;
        it[4] = b;
        it[5] = other;
        c->len += 3;
    } else {
        uint32_t n = it[1];
        it[2 + 2 * n] = b;
        it[3 + 2 * n] = other;
        it[1]++;
        c->len += 2;
    }
    // Each character counts as an item even when merged. No first byte is added, since the
    // character before it has already closed the state.
    c->items++;
    c->levels[c->depth].alt_items++;
    *merged = true;
    return true;
}

bool compile_char(Compiler *c, const char *s, int length, wchar_t wc) {
    if (length == 1) {
        uint8_t b = uint8_t(*s);
        uint8_t other = c->icase ? uint8_t(other_case(b)) : b;
        bool merged;
        if (!merge_char(c, b, other, &merged)) return false;
        if (merged) return true;
        begin_item(c, c->len);
        const uint8_t plain[2] = {OP_CHAR, b};
        const uint8_t folded[3] = {OP_CHAR_ICASE, b, other};
        if (!(c->icase ? emit(c, folded, 3) : emit(c, plain, 2))) return false;
        fb_add(c, b);
        fb_add(c, other);
        close_first_bytes(c);
        return true;
    }
    // The item is the opcode, the length and the character's bytes. Ignoring case adds a second
    // run of the same length, so one length byte serves both.
    uint8_t head[2] = {c->icase ? uint8_t(OP_STRING_ICASE_MB) : uint8_t(OP_MBCHAR), uint8_t(length)};
    begin_item(c, c->len);
    if (!emit(c, head, 2) || !emit(c, reinterpret_cast<const uint8_t *>(s), uint32_t(length)))
        return false;
    fb_add(c, uint8_t(*s));
    if (c->icase) {
        // The other case when it has the same length; else the character again.
        char other[8];
        wchar_t ow = other_case_wide(wc);
        int n = ow != wc && length <= 8 ? c->tm.cm->wctomb(c->tm.cm, other, ow) : -1;
        const char *second = n == length ? other : s;
        if (!emit(c, reinterpret_cast<const uint8_t *>(second), uint32_t(length))) return false;
        fb_add(c, uint8_t(*second));
    }
    close_first_bytes(c);
    return true;
}

bool compile_any(Compiler *c) {
    uint8_t op = c->tm.multibyte ? OP_ANY_MB : c->newline ? OP_ANY_NL : OP_ANY;
    begin_item(c, c->len);
    if (!emit(c, &op, 1)) return false;
    fb_add_all(c);
    close_first_bytes(c);
    return true;
}

// A back reference neither adds first bytes nor closes the state: its text
// begins like its group's, or is empty.
bool compile_backref(Compiler *c, int group) {
    uint8_t op = !c->icase ? OP_BACKREF : c->tm.multibyte ? OP_BACKREF_ICASE_MB : OP_BACKREF_ICASE;
    const uint8_t item[2] = {op, uint8_t(group)};
    begin_item(c, c->len);
    return emit(c, item, 2);
}

// ---- repetitions --------------------------------------------------------------

// A repetition of a STRING or STRING_ICASE applies to its last character:
// split it off as its own CHAR or CHAR_ICASE item.
static bool split_last_char(Compiler *c) {
    // Needed for strings of three or more, which grow by the new opcode byte; it comes before the
    // pointer into the buffer is taken.
    if (!reserve(c, 1)) return false;
    uint8_t *it = c->buf + c->last;
    uint32_t n = it[1];
    if (it[0] == OP_STRING) {
        uint8_t b = it[1 + n];
        if (n == 2) {
            uint8_t a = it[2];
            it[0] = OP_CHAR, it[1] = a, it[2] = OP_CHAR, it[3] = b;
            c->last += 2;
        } else {
            // STRING 3 a b c becomes STRING 2 a b CHAR c, and last moves on by 4 to the new CHAR.
            it[1] = uint8_t(n - 1);
            it[1 + n] = OP_CHAR;
            it[2 + n] = b;
            c->len += 1;
            c->last += int32_t(1 + n);
        }
    } else {
        // Characters are stored in pairs, so the last pair sits at 2n and 2n + 1. It is read first
        // because the new opcode overwrites its place.
        uint8_t a = it[2], ao = it[3], b = it[2 * n], bo = it[2 * n + 1];
        if (n == 2) {
            it[0] = OP_CHAR_ICASE, it[1] = a, it[2] = ao;
            it[3] = OP_CHAR_ICASE, it[4] = b, it[5] = bo;
            c->last += 3;
        } else {
            it[1] = uint8_t(n - 1);
            it[2 * n] = OP_CHAR_ICASE;
            it[2 * n + 1] = b;
            it[2 * n + 2] = bo;
            c->len += 1;
            c->last += int32_t(2 * n);
        }
    }
    // The characters before it are mandatory.
    c->last_fb_before = false;
    return true;
}

// An item holds one repetition, so a further operator is folded into it; a star stays a star
// whatever follows.
static uint8_t combined_repetition(uint8_t current, RepKind kind) {
    switch (kind) {
    case REPEAT_STAR: return REP_STAR;
    case REPEAT_PLUS: return current == REP_OPT || current == REP_STAR ? current : uint8_t(REP_PLUS);
    case REPEAT_OPT: return current == REP_STAR ? REP_STAR : REP_OPT;
    default:
        return current == REP_STAR || current == REP_PLUS || current == REP_OPT ? current : uint8_t(REP_INTERVAL);
    }
}

// Needs an item to repeat, so c->last must not be negative.
bool apply_repetition(Compiler *c, RepKind kind, int min, int max) {
    uint8_t op = op_of(c->buf[c->last]);
    if ((op == OP_STRING || op == OP_STRING_ICASE) && !split_last_char(c)) return false;
    // Read after the split, which moves last to the character that is repeated.
    uint32_t at = uint32_t(c->last);
    uint8_t current = rep_of(c->buf[at]);
    uint8_t next = combined_repetition(current, kind);
    if (kind == REPEAT_INTERVAL && next != REP_INTERVAL) return true;   // ignored after * + ?
    if (current == REP_INTERVAL && next != REP_INTERVAL) remove_at(c, at + 1, 2);
    if (next == REP_INTERVAL) {
        if (current != REP_INTERVAL && !insert_at(c, at + 1, 2)) return false;
        // The two bytes after the opcode hold the minimum and the extra count, so "a{2,5}" stores
        // 2 and 3 ahead of the "a".
        c->buf[at + 1] = uint8_t(min);
        c->buf[at + 2] = uint8_t(max - min);
    }
    c->buf[at] = uint8_t(op_of(c->buf[at]) | next);
    bool may_be_empty = next == REP_OPT || next == REP_STAR || (next == REP_INTERVAL && c->buf[at + 1] == 0);
    // An item that may be absent lets the next one come first. In "a*b" the "a" closed the state,
    // the star reopens it, and "b" joins "a" in the table.
    if (may_be_empty) c->fb_open = c->fb_open || c->last_fb_before;
    return true;
}

// ---- groups and alternation -------------------------------------------------------

bool open_group(Compiler *c) {
    if (c->groups_opened == kMaxGroups) return fail(c, REG_EPAREN, int32_t(c->pos));
    int n = ++c->groups_opened;
    c->group_pos[0][n] = int32_t(c->len);
    const uint8_t item[2] = {OP_GROUP_START, uint8_t(n)};
    if (!emit(c, item, 2)) return false;
    Level &l = c->levels[++c->depth];
    l.group = n;
    l.paren = int32_t(c->pos);
    l.alt_start = c->len;
    l.alt_pos = -1;
    l.alt_items = 0;
    l.dollar = -1;
    l.fb_at_start = c->fb_open;
    l.fb_any_alt_open = false;
    // With no last item, a character cannot merge with one from before the group.
    c->last = -1;
    return true;
}

bool close_group(Compiler *c) {
    if (c->depth == 0) return fail(c, REG_EPAREN, int32_t(c->pos));
    const Level &l = c->levels[c->depth];
    int n = l.group;
    bool fb_before = l.fb_at_start;
    // If an earlier alternative could be empty, so can the group, and what follows may still come
    // first.
    c->fb_open = c->fb_open || l.fb_any_alt_open;
    uint32_t at = c->len;
    const uint8_t item[2] = {OP_GROUP_END, uint8_t(n)};
    if (!emit(c, item, 2)) return false;
    c->group_pos[1][n] = int32_t(at);
    c->closed[n] = true;
    c->depth--;
    // Called after the depth drops, so the whole group counts as one item of the enclosing level.
    begin_item(c, at);
    // begin_item saw the state at the group's end, but a repetition covers the whole group, so the
    // state at its start is put in its place.
    c->last_fb_before = fb_before;
    return true;
}

// Groups recorded at or after the insertion point move with the code. ALT distances are relative
// and a JUMP names its group by number, so those need no change.
static void shift_groups(Compiler *c, uint32_t from, uint32_t by) {
    for (int n = 1; n <= c->groups_opened; ++n)
        for (int k = 0; k < 2; ++k)
            if (c->group_pos[k][n] >= int32_t(from)) c->group_pos[k][n] += int32_t(by);
}

// End the current alternative: its ALT (inserted at its start the first
// time) points to the new ALT that begins the next one; a JUMP to the end
// of the enclosing group (or to END) ends it.
bool alternate(Compiler *c) {
    Level &l = c->levels[c->depth];
    if (l.alt_pos < 0) {
        if (!insert_at(c, l.alt_start, kAltBytes)) return false;
        shift_groups(c, l.alt_start, kAltBytes);
        c->buf[l.alt_start] = OP_ALT;
        c->buf[l.alt_start + 1] = c->buf[l.alt_start + 2] = 0;
        l.alt_pos = int32_t(l.alt_start);
    }
    const uint8_t jump[2] = {OP_JUMP, uint8_t(l.group)};
    if (!emit(c, jump, 2)) return false;
    uint32_t next = c->len;
    // For "ab|c" the first alternative is ALT (3 bytes), STRING 2 a b (4) and JUMP (2), so the
    // next ALT is at 9 and the distance is 9. It is stored high byte first and must fit in two
    // bytes. The last alternative's ALT keeps 0.
    uint32_t distance = next - uint32_t(l.alt_pos);
    if (distance > 0xFFFF) return fail(c, REG_ESPACE, int32_t(c->pos));
    const uint8_t alt[3] = {OP_ALT, 0, 0};
    if (!emit(c, alt, 3)) return false;
    c->buf[l.alt_pos + 1] = uint8_t(distance >> 8);
    c->buf[l.alt_pos + 2] = uint8_t(distance);
    l.alt_pos = int32_t(next);
    l.alt_start = next;
    l.alt_items = 0;
    l.dollar = -1;
    l.fb_any_alt_open = l.fb_any_alt_open || c->fb_open;
    // Each alternative begins at the same place, so it starts from the state at the group's start:
    // "a|b" puts both letters in the table.
    c->fb_open = l.fb_at_start;
    c->last = -1;
    return true;
}

bool finish(Compiler *c) {
    if (c->depth > 0) return fail(c, REG_EPAREN, c->levels[c->depth].paren);
    if (c->levels[0].fb_any_alt_open) c->fb_open = true;
    uint8_t end = OP_END;
    if (!emit(c, &end, 1)) return false;
    // If the state is still open, the pattern can get to its end without a fixed first byte, so
    // all bytes are marked; if closed, this changes nothing.
    fb_add_all(c);
    regex_t *re = c->re;
    // The regex_t now refers to the compiler's buffer itself. Offsets become pointers here because
    // nothing is emitted after END, so the buffer no longer moves.
    re->code = c->buf;
    re->code_length = int(c->len);
    re->group_start[0] = c->buf;
    re->group_end[0] = c->buf + c->len - 1;
    for (int n = 1; n <= c->groups_opened; ++n) {
        re->group_start[n] = c->buf + c->group_pos[0][n];
        re->group_end[n] = c->buf + c->group_pos[1][n];
    }
    if (!(re->cflags & REG_NOSUB)) re->re_nsub = c->groups_opened;
    return true;
}

}  // namespace rx
