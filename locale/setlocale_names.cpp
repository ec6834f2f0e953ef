// setlocale's names: the name grammar (environment, composite lists, plain
// names), the query result and the module file names of each category.
#include "locale/setlocale_state.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Turns a setlocale argument into stored names, answers queries from them, and derives the module
// file names that the loader tries. The names have two forms: one name in slot 0 with the other
// slots empty, or eight filled slots. Changing a single category first expands the short form, so
// the other categories keep their names. Parsing has to come before _crt_locale_files, which reads
// the slots, and a query can list the slots in the same comma form that parsing accepts.
const char *const kCategoryVariables[kLocaleCategories] = {
    "LC_COLLATE", "LC_CTYPE", "LC_NUMERIC", "LC_MONETARY",
    "LC_TIME", "LC_TOD", "LC_MESSAGES", "LC_SYNTAX",
};

// Copy at most kLocaleNameMax characters of n bytes of s into a slot.
void store_name(char *slot, const char *s, size_t n) {
    // Longer names are cut to 260 characters without an error, which leaves room for the
    // terminator in a 261-byte slot.
    if (n > kLocaleNameMax) n = kLocaleNameMax;
    memcpy(slot, s, n);
    slot[n] = '\0';
}

void store_name(char *slot, const char *s) { store_name(slot, s, strlen(s)); }

// The value of an environment variable when set and not empty, else null.
const char *env_value(const char *name) {
    const char *v = getenv(name);
    return v && *v ? v : nullptr;
}

// A category's environment name: its own variable, then LANG, then "C".
void store_environment_name(char *slot, int c) {
    const char *v = env_value(kCategoryVariables[c]);
    if (!v) v = env_value("LANG");
    store_name(slot, v ? v : "C");
}

// Slot 1 can serve as the marker because a filled slot is never empty: an empty argument goes to
// the environment, and an empty list element becomes "C".
bool single_state(const SetlocaleState *st) { return st->names[1][0] == '\0'; }

void make_split(SetlocaleState *st) {
    if (!single_state(st)) return;
    for (int c = 1; c < kLocaleCategories; ++c) strcpy(st->names[c], st->names[0]);
}

void make_single(SetlocaleState *st, const char *name) {
    // Slot 0 is written before the others are cleared, so a name that points into one of those
    // slots is still intact when it is read.
    store_name(st->names[0], name);
    for (int c = 1; c < kLocaleCategories; ++c) st->names[c][0] = '\0';
}

// Read the elements of a composite list into elems; returns how many were
// read (at most eight) and whether the text ended with the last one.
int read_composite(const char *list, char elems[kLocaleCategories][kLocaleNameSlot], bool *ended) {
    int count = 0;
    const char *p = list;
    while (*p && count < kLocaleCategories) {
        const char *end = strchr(p, ',');
        size_t n = end ? size_t(end - p) : strlen(p);
        if (n == 0) store_name(elems[count], "C");
        else store_name(elems[count], p, n);
        ++count;
        p += n;
        // A comma at the very end adds no element: "A,B," gives two, while "A,,B" gives three with
        // "C" in the middle.
        if (*p == ',') ++p;
    }
    *ended = *p == '\0';
    return count;
}

bool parse_environment(SetlocaleState *st, int category) {
    const char *all = env_value("LC_ALL");
    if (category == LC_ALL) {
        if (all) {
            make_single(st, all);
        } else {
            // This fills all eight slots even when the names are equal, so the state is split
            // afterwards.
            for (int c = 0; c < kLocaleCategories; ++c) store_environment_name(st->names[c], c);
        }
        return true;
    }
    make_split(st);
    if (all) store_name(st->names[category], all);
    else store_environment_name(st->names[category], category);
    return true;
}

bool parse_composite(SetlocaleState *st, int category, const char *locale) {
    char elems[kLocaleCategories][kLocaleNameSlot];
    bool ended;
    int count = read_composite(locale, elems, &ended);
    if (category == LC_ALL) {
        // Seven elements are accepted for LC_ALL, and the last category becomes "C". The slots are
        // written only after the count is accepted, so a malformed list leaves the stored names
        // unchanged.
        if (count == kLocaleCategories - 1 && ended) {
            strcpy(elems[kLocaleCategories - 1], "C");
            count = kLocaleCategories;
        }
        if (count != kLocaleCategories) return false;
        for (int c = 0; c < kLocaleCategories; ++c) strcpy(st->names[c], elems[c]);
        return true;
    }
    if (count != kLocaleCategories) return false;
    make_split(st);
    strcpy(st->names[category], elems[category]);
    return true;
}

// Upper case of the C table: a-z only.
void upper_into(char *dst, const char *src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char ch = src[i];
        dst[i] = ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    }
    dst[n] = '\0';
}

// dst = the concatenation of the parts, upper-cased where asked; false if
// it does not fit a file slot.
struct Part {
    const char *text;
    size_t length;
    bool upper;
};

bool join(char *dst, const Part *parts, int count) {
    size_t total = 0;
    for (int i = 0; i < count; ++i) total += parts[i].length;
    // At most 265 characters fit beside the terminator. A 260-character name plus ".LCL" makes 264
    // and is accepted.
    if (total >= kModuleFileSlot) return false;
    char *p = dst;
    for (int i = 0; i < count; ++i) {
        if (parts[i].upper) upper_into(p, parts[i].text, parts[i].length);
        else { memcpy(p, parts[i].text, parts[i].length); p[parts[i].length] = '\0'; }
        p += parts[i].length;
    }
    return true;
}

// "\\ZEP-" + the code page in at least three digits + ".LCL".
size_t code_page_suffix(char *out, uint32_t cp) {
    // Digits are produced lowest first, padded, then copied out in reverse: 37 is collected as 7,
    // 3, 0 and written as "037". The text has no terminator; the returned length, 12 for three
    // digits, delimits it.
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + cp % 10);
        cp /= 10;
    } while (cp);
    while (n < 3) digits[n++] = '0';
    char *p = out;
    memcpy(p, "\\ZEP-", 5);
    p += 5;
    while (n) *p++ = digits[--n];
    memcpy(p, ".LCL", 5);
    return size_t(p + 4 - out);
}

bool is_path(const char *name) { return (name[0] && name[1] == ':') || strchr(name, '\\'); }

// The module files of one name.
bool files_of(SetlocaleState *st, int c, const char *name) {
    char *file = st->files[c];
    char *alt = st->alternates[c];
    file[0] = alt[0] = '\0';
    st->plain_name[c] = false;
    // An empty file name makes the loader return the built-in C object without loading anything.
    if (strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0) return true;
    size_t len = strlen(name);
    if (is_path(name)) {
        const char *base = strrchr(name, '\\');
        base = base ? base + 1 : name;
        // The extension is added only when the last path component has no dot: "c:\loc\de" becomes
        // "C:\LOC\DE.LCL".
        Part parts[2] = {{name, len, true}, {".LCL", strchr(base, '.') ? 0u : 4u, false}};
        return join(file, parts, 2);
    }
    st->plain_name[c] = true;
    const char *dot = strchr(name, '.');
    // The part after the first dot becomes a file in a directory named by the part before it:
    // "de_de.ibm-850" gives "DE_DE\IBM-850.LCL", with no alternate.
    if (dot) {
        Part parts[4] = {{name, size_t(dot - name), true}, {"\\", 1, false},
                         {dot + 1, strlen(dot + 1), true}, {".LCL", 4, false}};
        return join(file, parts, 4);
    }
    Part parts[2] = {{name, len, true}, {".LCL", 4, false}};
    if (!join(file, parts, 2)) return false;
    uint32_t cps[3];
    uint32_t got = 0;
    // Without a code page the name simply has no alternate. With 850, "de_de" gives "DE_DE.LCL"
    // and the alternate "DE_DE\ZEP-850.LCL", which the loader tries if the first cannot be loaded.
    if (DosQueryCp(sizeof cps, cps, &got) != 0 || got < 4) return true;
    char cp[24];
    size_t n = code_page_suffix(cp, cps[0]);
    Part alt_parts[2] = {{name, len, true}, {cp, n, false}};
    return join(alt, alt_parts, 2);
}

}  // namespace

bool _crt_locale_parse(SetlocaleState *st, int category, const char *locale) {
    if (locale[0] == '\0') return parse_environment(st, category);
    if (strchr(locale, ',')) return parse_composite(st, category, locale);
    if (category == LC_ALL) {
        make_single(st, locale);
    } else {
        make_split(st);
        store_name(st->names[category], locale);
    }
    return true;
}

const char *_crt_locale_query(SetlocaleState *st, int category) {
    if (category != LC_ALL) return st->names[category][0] ? st->names[category] : st->names[0];
    if (single_state(st)) return st->names[0];
    bool differ = false;
    for (int c = 1; c < kLocaleCategories; ++c)
        if (strcmp(st->names[c], st->names[0]) != 0) differ = true;
    // Eight equal names are reported as one plain name, not as a list.
    if (!differ) return st->names[0];
    char *p = st->composite_name;
    for (int c = 0; c < kLocaleCategories; ++c) {
        size_t n = strlen(st->names[c]);
        memcpy(p, st->names[c], n);
        p += n;
        *p++ = c + 1 < kLocaleCategories ? ',' : '\0';
    }
    return st->composite_name;
}

bool _crt_locale_files(SetlocaleState *st, int category) {
    bool single = single_state(st);
    for (int c = 0; c < kLocaleCategories; ++c) {
        if (category != LC_ALL && c != category) continue;
        // For a single category, parsing has already split the names, so its own slot is filled.
        const char *name = single && category == LC_ALL ? st->names[0] : st->names[c];
        if (!files_of(st, c, name)) return false;
        st->loaded[c] = {};
    }
    return true;
}
