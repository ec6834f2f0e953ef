// Finding a catalog file: a path as it stands, or the NLSPATH templates
// with the language of LANG or LC_MESSAGES, then the name itself.
#include "locale/catalog/catalog.h"

#include <locale.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Longest path without its terminator. Both append and expand stop storing at this length, so a
// longer expansion is cut short rather than refused, and the terminator still fits the caller's
// kPathMax + 1 bytes.
constexpr size_t kPathMax = 1023;
const char kDefaultTemplates[] = "\\i18n\\messages\\%L\\%N\\";

struct Language {
    char whole[261];
    char language[261];
    char territory[261];
    char codeset[261];
};

// The cap of 260 matches the 261-byte fields of Language, leaving room for the terminator.
void copy_part(char *dst, const char *s, size_t n) {
    if (n > 260) n = 260;
    memcpy(dst, s, n);
    dst[n] = '\0';
}

// For "en_US.UTF-8" the parts are "en", "US" and "UTF-8"; a missing part becomes an empty string,
// so its substitution adds nothing.
void split_language(Language *l, const char *name) {
    copy_part(l->whole, name, strlen(name));
    const char *us = strchr(name, '_');
    // With an underscore present, the dot is sought only after it, which keeps the territory's end
    // from falling before its start.
    const char *dot = us ? strchr(us, '.') : strchr(name, '.');
    const char *lang_end = us ? us : dot ? dot : name + strlen(name);
    copy_part(l->language, name, size_t(lang_end - name));
    if (us) copy_part(l->territory, us + 1, size_t((dot ? dot : us + 1 + strlen(us + 1)) - (us + 1)));
    else l->territory[0] = '\0';
    if (dot) copy_part(l->codeset, dot + 1, strlen(dot + 1));
    else l->codeset[0] = '\0';
}

void append(char *out, size_t *len, const char *s) {
    for (; *s && *len < kPathMax; ++s) out[(*len)++] = *s;
}

// One template with its substitutions; whether it names the file.
bool expand(const char *t, size_t n, const char *name, const Language &l, char *out) {
    size_t len = 0;
    bool names = false;
    for (size_t i = 0; i < n; ++i) {
        // A '%' that ends the template has no letter to select a substitution and is dropped.
        if (t[i] != '%' || i + 1 >= n) {
            if (t[i] != '%' && len < kPathMax) out[len++] = t[i];
            continue;
        }
        char c = t[++i];
        switch (c) {
        case 'N': append(out, &len, name); names = true; break;
        case 'L': append(out, &len, l.whole); names = true; break;
        case 'l': append(out, &len, l.language); break;
        case 't': append(out, &len, l.territory); break;
        case 'c': append(out, &len, l.codeset); break;
        case '%': if (len < kPathMax) out[len++] = '%'; break;
        default: break;
        }
    }
    out[len] = '\0';
    return names;
}

}  // namespace

FILE *_crt_catalog_locate(const char *name, int oflag) {
    if (strchr(name, '\\')) return fopen(name, "rb");
    const char *templates = getenv("NLSPATH");
    if (!templates || !*templates) templates = kDefaultTemplates;
    const char *locale_name = setlocale(LC_MESSAGES, nullptr);
    // Only an oflag of exactly 1 takes the LC_MESSAGES locale; other values read LANG, falling
    // back to that locale and then to "C".
    const char *lang = oflag == 1 ? locale_name : getenv("LANG");
    if (!lang) lang = locale_name ? locale_name : "C";
    Language l;
    split_language(&l, lang);
    char path[kPathMax + 1];
    for (const char *t = templates; t;) {
        const char *end = strchr(t, ';');
        size_t n = end ? size_t(end - t) : strlen(t);
        bool try_it;
        // An empty template, as between two semicolons or after a trailing one, stands for the
        // bare name.
        if (n == 0) {
            size_t k = strlen(name) < kPathMax ? strlen(name) : kPathMax;
            memcpy(path, name, k);
            path[k] = '\0';
            try_it = true;
        } else {
            try_it = expand(t, n, name, l, path);
        }
        // A template with neither %N nor %L is expanded but never opened.
        if (try_it) {
            if (FILE *f = fopen(path, "rb")) return f;
        }
        t = end ? end + 1 : nullptr;
    }
    return fopen(name, "rb");
}
