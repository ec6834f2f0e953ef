// _Fmprs: a mode string ("r", "w+b", "a, lrecl=80, recfm=vb", ...) to its
// ModeSpec.
#include "io/parse_util.h"
#include "runtime/guard.h"

namespace {

// Turns a mode string into stream settings in two stages. The parser reads the access letter, up
// to two modifiers and then keywords, where keyword notes in this record which sizes were named
// and their values. The sizes are checked and stored only after the whole string is read, because
// their limit depends on a record format that may come later. Errors travel up as numbers, and
// _Fmprs puts them in errno.
struct Given {
    bool blksize = false, lrecl = false;
    uint32_t blksize_value = 0, lrecl_value = 0;
};

bool is_letter(char c) { return (_ctype[uint8_t(c)] & _CT_ALPHA) != 0; }

// One keyword with its value at p; false on anything unknown.
bool keyword(const char *&p, ModeSpec *parsed, Given &given) {
    const char *w = p;
    while (is_letter(*p)) ++p;
    size_t n = size_t(p - w);
    p = _io_skip_space(p);
    if (*p != '=') return false;
    p = _io_skip_space(p + 1);
    if (_io_word_is(w, n, "blksize")) {
        given.blksize = true;
        return _io_decimal(p, given.blksize_value);
    }
    if (_io_word_is(w, n, "lrecl")) {
        given.lrecl = true;
        return _io_decimal(p, given.lrecl_value);
    }
    if (_io_word_is(w, n, "recfm")) {
        // Accepts f, fb, v and vb in either case. The b is skipped without effect, and a further
        // letter, as in "vbs", is refused by the last test.
        char c = _io_lower(*p);
        if (c != 'f' && c != 'v') return false;
        ++p;
        if (_io_lower(*p) == 'b') ++p;
        if (c == 'f') parsed->flags &= ~MS_VARREC;
        else parsed->flags |= MS_VARREC;
        parsed->flags &= ~MS_RECFM_DEF;
        return !is_letter(*p);
    }
    if (_io_word_is(w, n, "type")) {
        const char *v = p;
        while (is_letter(*p)) ++p;
        if (!_io_word_is(v, size_t(p - v), "memory")) return false;
        parsed->kind = KIND_MEMORY;
        return true;
    }
    return false;
}

int parse(const char *mode, ModeSpec *parsed) {
    *parsed = ModeSpec{1, KIND_UNDECIDED, 0, 0, kStreamBufSize, MS_LRECL_DEF | MS_BLKSIZE_DEF | MS_RECFM_DEF};
    const char *p = _io_skip_space(mode);
    switch (*p) {
    case 'r': parsed->access = ACC_R; break;
    case 'w': parsed->access = ACC_W; break;
    case 'a': parsed->access = ACC_A; break;
    default: return 3;
    }
    ++p;
    // Each modifier counts once, in either order, so "r+b" and "rb+" agree. In "r++" the second
    // plus is left over and fails below as an unseparated keyword.
    for (int i = 0; i < 2; ++i) {
        if (*p == '+' && !(parsed->access & ACC_PLUS)) parsed->access |= ACC_PLUS;
        else if (*p == 'b' && parsed->text) parsed->text = 0;
        else break;
        ++p;
    }
    Given given;
    for (;;) {
        // Blanks, a comma or both may separate keywords, but something must. An empty item or a
        // trailing comma gives 3.
        const char *q = _io_skip_space(p);
        bool separated = q != p;
        p = q;
        if (!*p) break;
        if (*p == ',') {
            p = _io_skip_space(p + 1);
            if (!*p || *p == ',') return 3;
            separated = true;
        }
        if (!separated || !keyword(p, parsed, given)) return 3;
    }
    // With "lrecl=32758", a later "recfm=v" makes the result 49, while "recfm=f" lets it pass.
    uint32_t limit = (parsed->flags & MS_VARREC) ? 32756 : 32760;
    if ((given.blksize && given.blksize_value > limit) || (given.lrecl && given.lrecl_value > limit)) return 49;
    // A block size of 0 keeps the default and its flag, whereas a record length of 0 is stored as
    // given.
    if (given.blksize && given.blksize_value != 0) {
        parsed->blksize = given.blksize_value;
        parsed->flags &= ~MS_BLKSIZE_DEF;
    }
    if (given.lrecl) {
        parsed->lrecl = given.lrecl_value;
        parsed->flags &= ~MS_LRECL_DEF;
    }
    // The sizes are compared only when both were named: lrecl=100 with blksize=80 gives 51.
    if (given.blksize && given.blksize_value != 0 && given.lrecl && given.lrecl_value > given.blksize_value)
        return 51;
    return 0;
}

}  // namespace

extern "C" {

/* _Fmprs */
int _Fmprs(const char *mode, ModeSpec *parsed) {
    CrtGuard guard;
    // The settings are overwritten from the start of parsing, so after an error *parsed holds
    // partial results.
    int e = parse(mode, parsed);
    if (e == 0) return 0;
    _crt_set_errno(e);
    return 1;
}

}  // extern "C"
