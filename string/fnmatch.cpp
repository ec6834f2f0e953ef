// fnmatch: shell wild cards ("*", "?", "[...]" with ranges, "!" or "^"
// negation and the [:class:] names of ctype.h, backslash escapes) in the
// current locale's character classes.  "*" tries each length in turn, so
// the cost is bounded by the product of the pattern's stars and the name.
#include <ctype.h>
#include <fnmatch.h>
#include <string.h>

namespace {
struct Ctx {
    int flags;
    const char *name;           // the whole name, for FNM_PERIOD
};

int fold(const Ctx &c, unsigned char ch) { return (c.flags & FNM_CASEFOLD) ? tolower(ch) : ch; }

// A "." that FNM_PERIOD keeps from wild cards: at the start of the name,
// or after "/" when FNM_PATHNAME.
bool hidden_period(const Ctx &c, const char *s) {
    if (!(c.flags & FNM_PERIOD) || *s != '.') return false;
    return s == c.name || ((c.flags & FNM_PATHNAME) && s[-1] == '/');
}

bool class_member(const char *name, size_t len, unsigned char ch) {
    static const struct { const char *name; int (*test)(int); } kClasses[] = {
        {"alnum", isalnum}, {"alpha", isalpha}, {"blank", isblank}, {"cntrl", iscntrl},
        {"digit", isdigit}, {"graph", isgraph}, {"lower", islower}, {"print", isprint},
        {"punct", ispunct}, {"space", isspace}, {"upper", isupper}, {"xdigit", isxdigit},
    };
    for (const auto &k : kClasses)
        if (strlen(k.name) == len && strncmp(k.name, name, len) == 0) return k.test(ch) != 0;
    return false;
}

// The bracket expression at p ("[" already passed) against ch: the pattern
// after its "]", or null when the expression does not close (then "[" is
// an ordinary character).  *matched tells the result.
const char *bracket(const Ctx &c, const char *p, unsigned char ch, bool *matched) {
    bool negate = *p == '!' || *p == '^';
    if (negate) ++p;
    bool found = false;
    int want = fold(c, ch);
    for (bool first = true; first || *p != ']'; first = false) {
        if (!*p) return nullptr;
        if (p[0] == '[' && p[1] == ':') {
            const char *end = strstr(p + 2, ":]");
            if (end) {
                found |= class_member(p + 2, size_t(end - p - 2), ch);
                p = end + 2;
                continue;
            }
        }
        unsigned char lo = static_cast<unsigned char>(*p++);
        if (lo == '\\' && !(c.flags & FNM_NOESCAPE) && *p) lo = static_cast<unsigned char>(*p++);
        unsigned char hi = lo;
        if (p[0] == '-' && p[1] && p[1] != ']') {
            hi = static_cast<unsigned char>(p[1]);
            p += 2;
            if (hi == '\\' && !(c.flags & FNM_NOESCAPE) && *p) hi = static_cast<unsigned char>(*p++);
        }
        if (c.flags & FNM_CASEFOLD) {
            found |= (want >= fold(c, lo) && want <= fold(c, hi)) || (ch >= lo && ch <= hi);
        } else {
            found |= ch >= lo && ch <= hi;
        }
    }
    *matched = found != negate;
    return p + 1;
}

bool match(const Ctx &c, const char *p, const char *s) {
    for (;; ++s) {
        char pc = *p++;
        switch (pc) {
        case 0:
            return *s == 0 || ((c.flags & FNM_LEADING_DIR) && *s == '/');
        case '?':
            if (!*s || ((c.flags & FNM_PATHNAME) && *s == '/') || hidden_period(c, s)) return false;
            break;
        case '*': {
            while (*p == '*') ++p;
            if (hidden_period(c, s)) return false;
            for (const char *t = s;; ++t) {
                if (match(c, p, t)) return true;
                if (!*t || ((c.flags & FNM_PATHNAME) && *t == '/')) return false;
            }
        }
        case '[': {
            if (!*s || ((c.flags & FNM_PATHNAME) && *s == '/') || hidden_period(c, s)) return false;
            bool matched = false;
            const char *after = bracket(c, p, static_cast<unsigned char>(*s), &matched);
            if (after) {
                if (!matched) return false;
                p = after;
                break;
            }
            if (*s != '[') return false;  // an unclosed "[" stands for itself
            break;
        }
        case '\\':
            if (!(c.flags & FNM_NOESCAPE) && *p) pc = *p++;
            [[fallthrough]];
        default:
            if (fold(c, static_cast<unsigned char>(pc)) != fold(c, static_cast<unsigned char>(*s))) return false;
            if (!*s) return false;
        }
    }
}
}  // namespace

extern "C" {

/* fnmatch */
int fnmatch(const char *pattern, const char *name, int flags) {
    Ctx c{flags, name};
    return match(c, pattern, name) ? 0 : FNM_NOMATCH;
}

}  // extern "C"
