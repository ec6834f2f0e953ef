// _Fnprs: a file name, or a "dd:" name whose environment variable holds a
// file name and options (blksize, lrecl, memory, share, writethru), to its
// NameSpec.
#include <stdlib.h>
#include <string.h>
#include "io/parse_util.h"
#include "runtime/guard.h"

namespace {

// Resolves a name to a file name and options. A plain name is copied and trimmed here; a "dd:"
// name goes to parse_dd, which reads the environment, cuts the value into name and option list
// with split_value, and runs options and option over the list. Error numbers come back to _Fnprs,
// the one place that sets errno and undoes partial results. On success the caller owns the strings
// in the NameSpec.
void trim_right(char *s) {
    size_t n = strlen(s);
    while (n > 0 && _io_is_space(s[n - 1])) s[--n] = 0;
}

// Tells sizes named in the list from defaults already in the NameSpec, so a single size is not
// checked against the other's default.
struct OptionState {
    bool blksize = false, lrecl = false;
};

// One item "keyword ( value )" of the lower-cased option list.
int option(const char *&p, NameSpec *parsed, OptionState &st) {
    p = _io_skip_space(p);
    const char *w = p;
    while (*p >= 'a' && *p <= 'z') ++p;
    size_t n = size_t(p - w);
    p = _io_skip_space(p);
    if (*p != '(') return 4;
    p = _io_skip_space(p + 1);
    const char *v = p;
    uint32_t number = 0;
    // The value is either a number or a word, and the keyword tests below require the matching
    // sort: "share(5)" and "lrecl(y)" both give 4.
    bool numeric = _io_decimal(p, number);
    if (!numeric)
        while (*p >= 'a' && *p <= 'z') ++p;
    size_t vn = size_t(p - v);
    p = _io_skip_space(p);
    if (*p != ')') return 4;
    ++p;
    if (_io_word_is(w, n, "blksize") && numeric) {
        if (number > 32760) return 49;
        // Whichever size comes second makes the comparison, so "lrecl(100),blksize(80)" and the
        // reverse order both give 51.
        if (st.lrecl && parsed->lrecl > number) return 51;
        st.blksize = true;
        if (number) {
            parsed->blksize = number;
            parsed->flags &= ~NS_BLKSIZE_DEF;
        }
        return 0;
    }
    if (_io_word_is(w, n, "lrecl") && numeric) {
        if (number > 32760) return 49;
        if (st.blksize && parsed->blksize < number) return 51;
        st.lrecl = true;
        if (number) {
            parsed->lrecl = number;
            parsed->flags &= ~NS_LRECL_DEF;
        }
        return 0;
    }
    if (numeric) return 4;
    bool yes = _io_word_is(v, vn, "y"), no = _io_word_is(v, vn, "n");
    if (_io_word_is(w, n, "memory") && (yes || no)) {
        // The answer n is valid but clears nothing, so it does not cancel an earlier y.
        if (yes) parsed->flags |= NS_MEMORY;
        return 0;
    }
    if (_io_word_is(w, n, "writethru") && (yes || no)) {
        if (yes) parsed->flags |= NS_WRITETHRU;
        return 0;
    }
    if (_io_word_is(w, n, "share")) {
        if (_io_word_is(v, vn, "none")) parsed->sharing = SHARE_NONE;
        else if (_io_word_is(v, vn, "read")) parsed->sharing = SHARE_READ;
        else if (_io_word_is(v, vn, "all")) parsed->sharing = SHARE_ALL;
        else return 4;
        return 0;
    }
    return 4;
}

int options(char *list, NameSpec *parsed) {
    // The keywords in option match lower-case letters only. The list is changed in place, so it
    // must be writable.
    for (char *c = list; *c; ++c) *c = _io_lower(*c);
    const char *p = list;
    OptionState st;
    for (;;) {
        int e = option(p, parsed, st);
        if (e) return e;
        p = _io_skip_space(p);
        if (!*p) return 0;
        if (*p != ',') return 4;
        ++p;
        // A comma promises another item; without this test "memory(y)," would be refused only by
        // the next round of option.
        if (!*_io_skip_space(p)) return 4;
    }
}

// The file name and the start of the options (null when none) of a value.
int split_value(char *value, char **name, char **opts) {
    *opts = nullptr;
    // Quotes let a name contain commas and keep its trailing blanks. The value "a,b.txt",
    // share(all) with its quotes yields a,b.txt and leaves the rest as options.
    if (*value == '"') {
        char *close = strchr(value + 1, '"');
        if (!close || close == value + 1) return 4;
        *close = 0;
        *name = value + 1;
        char *p = const_cast<char *>(_io_skip_space(close + 1));
        if (*p == ',') *opts = p + 1;
        else if (*p) return 4;
        return 0;
    }
    char *comma = strchr(value, ',');
    if (comma == value) return 4;
    if (comma) {
        *comma = 0;
        *opts = comma + 1;
    }
    // Runs after the cut at the comma, so "out.txt , share(all)" yields "out.txt" without the
    // blank.
    trim_right(value);
    *name = value;
    return 0;
}

int parse_dd(char *copy, NameSpec *parsed, int parse_options) {
    // The variable is looked up under the whole name, "dd:" prefix included and in the case the
    // caller used.
    const char *env = getenv(copy);
    if (!env) return 4;
    parsed->ddname = copy;
    env = _io_skip_space(env);
    if (!*env) return 4;
    // Splitting and lower-casing write into the text, which must not happen to the environment's
    // own string.
    char *value = strdup(env);
    if (!value) return 13;
    char *name, *opts;
    int e = split_value(value, &name, &opts);
    if (e == 0 && !*name) e = 4;
    if (e == 0 && !(parsed->filename = strdup(name))) e = 13;
    // Without parse_options the list is ignored, even when it is malformed.
    if (e == 0 && opts && parse_options) e = options(opts, parsed);
    free(value);
    return e;
}

}  // namespace

extern "C" {

/* _Fnprs */
int _Fnprs(const char *name, NameSpec *parsed, int parse_options) {
    CrtGuard guard;
    parsed->ddname = parsed->filename = nullptr;
    if (!name || !*name || *name == ',') {
        _crt_set_errno(4);
        return 1;
    }
    char *copy = strdup(name);
    if (!copy) {
        _crt_set_errno(13);
        return 1;
    }
    // A caller that passes 0 gets only the two names; the other fields stay as they were.
    if (parse_options) {
        parsed->blksize = kStreamBufSize;
        parsed->lrecl = 0;
        parsed->sharing = SHARE_READ;
        parsed->flags = NS_LRECL_DEF | NS_BLKSIZE_DEF;
    }
    // The tests stop at the first mismatch, so a name shorter than three characters is never read
    // past its end.
    if (!(_io_lower(copy[0]) == 'd' && _io_lower(copy[1]) == 'd' && copy[2] == ':')) {
        trim_right(copy);
        parsed->filename = copy;
        return 0;
    }
    int e = parse_dd(copy, parsed, parse_options);
    if (e == 0) return 0;
    // The file name may already be set when the options fail. The copy is also ddname by then in
    // most failures, so both pointers are cleared after the frees.
    free(parsed->filename);
    free(copy);
    parsed->ddname = parsed->filename = nullptr;
    _crt_set_errno(e);
    return 1;
}

}  // extern "C"
