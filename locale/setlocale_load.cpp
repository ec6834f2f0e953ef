// Loading locale modules for setlocale: reuse of modules already in use,
// the search of the current directory and LOCPATH, the instantiate call and
// its checks, and the completion of a module's objects with the library's
// own methods where a module leaves a slot empty.
#include "locale/setlocale_state.h"

#include <stdlib.h>
#include <string.h>

extern "C" char *_fcvt(double value, int ndigits, int *dec, int *sign) __attribute__((weak));
extern "C" int atoi(const char *s) __attribute__((weak));

namespace {

LocaleServices g_services = {malloc, free, _fcvt, atoi, nullptr};

constexpr size_t kSearchPath = 1024;

template <typename T>
void fill(T &slot, T builtin) {
    if (!slot) slot = builtin;
}

// A module may leave out any category object or method: the built-in one
// serves in its place.
// A module that leaves its init to the library gets its langinfo items and
// lconv record filled here, once.
bool complete_object(LocaleObject *lo) {
    const LocaleObject &c = _crt_c_locale;
    bool library_init = !lo->init;
    fill(lo->nl_langinfo, c.nl_langinfo);
    fill(lo->localeconv, c.localeconv);
    fill(lo->init, c.init);
    if (!lo->lconv) {
        // Never the C locale's own record, which init would overwrite.
        lo->lconv = static_cast<struct lconv *>(calloc(1, sizeof(struct lconv)));
        if (!lo->lconv) return false;
    }
    fill(lo->charmap, c.charmap);
    fill(lo->collate, c.collate);
    fill(lo->ctype, c.ctype);
    fill(lo->monetary, c.monetary);
    fill(lo->numeric, c.numeric);
    fill(lo->messages, c.messages);
    fill(lo->time, c.time);
    fill(lo->tod, c.tod);
    fill(lo->syntax, c.syntax);

    CharmapCategory *cm = lo->charmap;
    const CharmapCategory &ccm = *c.charmap;
    fill(cm->mbtowc, ccm.mbtowc);
    fill(cm->mbstowcs, ccm.mbstowcs);
    fill(cm->wctomb, ccm.wctomb);
    fill(cm->wcstombs, ccm.wcstombs);
    fill(cm->mblen, ccm.mblen);
    fill(cm->csid, ccm.csid);
    fill(cm->wcsid, ccm.wcsid);
    fill(cm->mbsinit, ccm.mbsinit);
    fill(cm->mbrlen, ccm.mbrlen);
    fill(cm->mbrtowc, ccm.mbrtowc);
    fill(cm->mbsrtowcs, ccm.mbsrtowcs);
    fill(cm->wcsrtombs, ccm.wcsrtombs);
    fill(cm->codeset, ccm.codeset);

    CollateCategory *co = lo->collate;
    const CollateCategory &cco = *c.collate;
    fill(co->strcoll, cco.strcoll);
    fill(co->strxfrm, cco.strxfrm);
    fill(co->regcomp, cco.regcomp);
    fill(co->regerror, cco.regerror);
    fill(co->regexec, cco.regexec);
    fill(co->regfree, cco.regfree);

    CtypeCategory *ct = lo->ctype;
    const CtypeCategory &cct = *c.ctype;
    fill(ct->towupper, cct.towupper);
    fill(ct->towlower, cct.towlower);
    fill(ct->wctype, cct.wctype);
    fill(ct->iswctype, cct.iswctype);
    fill(ct->ctype_table, cct.ctype_table);

    fill(lo->monetary->strfmon, c.monetary->strfmon);
    fill(lo->messages->rpmatch, c.messages->rpmatch);
    TimeCategory *ti = lo->time;
    fill(ti->strftime, c.time->strftime);
    fill(ti->strptime, c.time->strptime);
    fill(ti->wcsftime, c.time->wcsftime);
    fill(ti->localdtconv, c.time->localdtconv);
    fill(ti->dtconv, c.time->dtconv);

    fill(lo->charmap->init, c.charmap->init);
    fill(lo->collate->init, c.collate->init);
    fill(lo->ctype->init, c.ctype->init);
    fill(lo->monetary->init, c.monetary->init);
    fill(lo->numeric->init, c.numeric->init);
    fill(lo->messages->init, c.messages->init);
    fill(lo->time->init, c.time->init);
    fill(lo->tod->init, c.tod->init);
    fill(lo->syntax->init, c.syntax->init);
    if (library_init) lo->init(lo);
    return true;
}

// Load one module file and instantiate it for category c.
LocaleObject *load_file(SetlocaleState *st, int c, const char *file) {
    g_services.globals = &_crt_globals;
    char fail[100];
    HMODULE handle = 0;
    if (DosLoadModule(fail, sizeof fail, file, &handle) != 0) return nullptr;
    void *entry = nullptr;
    LocaleObject *lo = nullptr;
    if (DosQueryProcAddr(handle, 0, "instantiate", &entry) == 0 && entry) {
        st->loaded[c].globals = nullptr;
        lo = reinterpret_cast<LocaleInstantiate>(entry)(&g_services, &st->loaded[c].globals);
    }
    if (!lo || lo->header.magic != kLocaleMagic || !complete_object(lo)) {
        st->loaded[c].globals = nullptr;
        DosFreeModule(handle);
        return nullptr;
    }
    st->loaded[c].object = lo;
    st->loaded[c].handle = handle;
    return lo;
}

// dir + "\" + file, if it fits.
bool join_path(char *out, const char *dir, size_t dir_len, const char *file) {
    size_t n = strlen(file);
    if (dir_len + 1 + n + 1 > kSearchPath) return false;
    memcpy(out, dir, dir_len);
    out[dir_len] = '\\';
    memcpy(out + dir_len + 1, file, n + 1);
    return true;
}

// A plain name: the current directory, then each LOCPATH directory.
LocaleObject *search(SetlocaleState *st, int c, const char *file) {
    char path[kSearchPath];
    if (strchr(file, '\\')) {
        if (LocaleObject *lo = load_file(st, c, file)) return lo;
    } else if (join_path(path, ".", 1, file)) {
        if (LocaleObject *lo = load_file(st, c, path)) return lo;
    }
    // Without LOCPATH of its own the process uses the host's.
    const char *locpath = getenv("LOCPATH");
    if (!locpath || !*locpath) locpath = ZhLocalePath();
    if (!locpath || !*locpath) return nullptr;
    char dirs[kSearchPath];
    size_t total = strlen(locpath);
    if (total >= sizeof dirs) total = sizeof dirs - 1;
    memcpy(dirs, locpath, total);
    dirs[total] = '\0';
    for (const char *d = dirs; d;) {
        const char *end = strchr(d, ';');
        size_t n = end ? size_t(end - d) : strlen(d);
        if (n > 0 && join_path(path, d, n, file))
            if (LocaleObject *lo = load_file(st, c, path)) return lo;
        d = end ? end + 1 : nullptr;
    }
    return nullptr;
}

// An object already in use for the same file: from before this call, or
// of another category.
bool reuse(SetlocaleState *st, int c) {
    for (int i = 0; i < kLocaleCategories; ++i) {
        if (st->saved[i].object && strcmp(st->saved_files[i], st->files[c]) == 0) {
            st->loaded[c] = st->saved[i];
            return true;
        }
    }
    for (int i = 0; i < kLocaleCategories; ++i) {
        if (i != c && st->loaded[i].object && strcmp(st->files[i], st->files[c]) == 0) {
            st->loaded[c] = st->loaded[i];
            return true;
        }
    }
    return false;
}

// Modules this process has loaded, by file name and the LOCPATH it was
// found with: modules are never unloaded, so a later change to the same
// name takes the object again without a new search and load.
struct CachedModule {
    char file[kModuleFileSlot];
    char locpath[256];
    CategoryModule module;
};
constexpr int kCachedModules = 32;
CachedModule g_cache[kCachedModules];
int g_cache_count;

const char *current_locpath() {
    const char *p = getenv("LOCPATH");
    return p ? p : "";
}

bool from_cache(SetlocaleState *st, int c) {
    const char *lp = current_locpath();
    for (int i = 0; i < g_cache_count; ++i) {
        if (strcmp(g_cache[i].file, st->files[c]) == 0 && strncmp(g_cache[i].locpath, lp, 255) == 0) {
            st->loaded[c] = g_cache[i].module;
            return true;
        }
    }
    return false;
}

void remember(const char *file, const CategoryModule &m) {
    if (g_cache_count == kCachedModules) return;
    CachedModule &e = g_cache[g_cache_count++];
    strcpy(e.file, file);
    strncpy(e.locpath, current_locpath(), sizeof e.locpath - 1);
    e.module = m;
}

}  // namespace

LocaleObject *_crt_locale_load(SetlocaleState *st, int c) {
    for (;;) {
        if (st->files[c][0] == '\0') {
            st->loaded[c] = {};
            return &_crt_c_locale;
        }
        if (reuse(st, c) || from_cache(st, c)) return st->loaded[c].object;
        LocaleObject *lo = st->plain_name[c] ? search(st, c, st->files[c])
                                             : load_file(st, c, st->files[c]);
        if (lo) {
            remember(st->files[c], st->loaded[c]);
            return lo;
        }
        if (st->alternates[c][0] == '\0') return nullptr;
        strcpy(st->files[c], st->alternates[c]);
        st->alternates[c][0] = '\0';
    }
}
