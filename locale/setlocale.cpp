// setlocale: name resolution, installation of the loaded category objects
// as the current ones, the refresh of the exported mirrors, and the restore
// of the previous locale when a change fails.
#include "locale/setlocale_state.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/guard.h"

// Changes the locale in stages under _locale_lock: the argument is parsed into name slots, the
// slots become module file names, the modules are loaded, and the Current* pointers move to the
// objects found. When an LC_ALL change yields one object for all categories, that object becomes
// CurrentLocale; otherwise _crt_composite_locale gathers category pointers from several objects.
// The stages overwrite one static SetlocaleState as they go, so after a failure setlocale calls
// itself with the previous name. A null locale only queries.
SetlocaleState _crt_setlocale = {.names = {"C"}};
LocaleObject _crt_composite_locale;
struct lconv _crt_static_lconv;

namespace {

constexpr int kSplitLoadOrder[kLocaleCategories] = {0, 1, 3, 2, 4, 6, 7, 5};

void copy_lconv(const LocaleObject *lo) {
    if (lo->lconv) memcpy(&_crt_static_lconv, lo->lconv, sizeof _crt_static_lconv);
}

void take_methods(LocaleObject *composite, const LocaleObject *from) {
    composite->nl_langinfo = from->nl_langinfo;
    composite->localeconv = from->localeconv;
    composite->data = from->data;
    composite->init = from->init;
    composite->lconv = &_crt_static_lconv;
}

void set_current_from(const LocaleObject *lo) {
    CurrentCharmap = lo->charmap;
    CurrentCollate = lo->collate;
    CurrentCtype = lo->ctype;
    CurrentMonetary = lo->monetary;
    CurrentNumeric = lo->numeric;
    CurrentMessages = lo->messages;
    CurrentTime = lo->time;
    CurrentTod = lo->tod;
    CurrentSyntax = lo->syntax;
}

void drop_saved(SetlocaleState *st, int c) { st->saved[c] = {}; }

// The category pointer(s) of category c from lo into the composite.
void put_category(LocaleObject *composite, const LocaleObject *lo, int c) {
    switch (c) {
    case LC_COLLATE: composite->collate = lo->collate; break;
    // The charmap goes with LC_CTYPE, so in a split LC_ALL change the multibyte methods come from
    // that category's object.
    case LC_CTYPE: composite->ctype = lo->ctype; composite->charmap = lo->charmap; break;
    case LC_NUMERIC: composite->numeric = lo->numeric; break;
    case LC_MONETARY: composite->monetary = lo->monetary; break;
    case LC_TIME: composite->time = lo->time; break;
    case LC_TOD: composite->tod = lo->tod; break;
    case LC_MESSAGES: composite->messages = lo->messages; break;
    case LC_SYNTAX: composite->syntax = lo->syntax; break;
    }
}

bool install_all(SetlocaleState *st) {
    LocaleObject *composite = &_crt_composite_locale;
    // An empty slot 1 means that slot 0 names every category, so one load is enough.
    if (st->names[1][0] == '\0') {
        LocaleObject *lo = _crt_locale_load(st, 0);
        if (!lo) return false;
        CurrentLocale = lo;
        copy_lconv(lo);
        // All eight entries share one module record, so publish_globals later stores the same
        // values through the same block repeatedly.
        for (int c = 1; c < kLocaleCategories; ++c) st->loaded[c] = st->loaded[0];
    } else {
        LocaleObject *objects[kLocaleCategories];
        // A failed load leaves the composite partly rewritten, but the Current* variables are
        // assigned only after all eight loads have succeeded.
        for (int c : kSplitLoadOrder) {
            objects[c] = _crt_locale_load(st, c);
            if (!objects[c]) return false;
            put_category(composite, objects[c], c);
        }
        bool same = true;
        // The loader reuses an object for an equal file name, so comparing pointers is enough. If
        // LANG alone supplies eight equal names, the slots are split, yet the single object is
        // installed directly.
        for (int c = 1; c < kLocaleCategories; ++c) same = same && objects[c] == objects[0];
        if (same) {
            CurrentLocale = objects[0];
            copy_lconv(objects[0]);
        } else {
            CurrentLocale = composite;
            // The langinfo, localeconv and init methods come from LC_TOD's object. init runs once
            // every category pointer of the composite is set.
            take_methods(composite, objects[LC_TOD]);
            if (composite->init) composite->init(composite);
        }
    }
    set_current_from(CurrentLocale);
    _locale_refresh_ctype();
    _locale_refresh_mbstate(st->loaded[0].globals);
    _locale_refresh_tod();
    _locale_refresh_syntax();
    for (int c = 0; c < kLocaleCategories; ++c) drop_saved(st, c);
    return true;
}

bool install_one(SetlocaleState *st, int c) {
    LocaleObject *lo = _crt_locale_load(st, c);
    if (!lo) return false;
    LocaleObject *composite = &_crt_composite_locale;
    CurrentLocale = composite;
    // Start from the categories in force: the current locale may have been a single module object,
    // which leaves older pointers in the composite. Only category c is replaced afterwards.
    composite->charmap = CurrentCharmap;
    composite->collate = CurrentCollate;
    composite->ctype = CurrentCtype;
    composite->monetary = CurrentMonetary;
    composite->numeric = CurrentNumeric;
    composite->messages = CurrentMessages;
    composite->time = CurrentTime;
    composite->tod = CurrentTod;
    composite->syntax = CurrentSyntax;
    take_methods(composite, lo);
    put_category(composite, lo, c);
    // A collation change also brings its module's charmap, which is why LC_COLLATE refreshes the
    // multibyte state below as LC_CTYPE does.
    if (c == LC_COLLATE) composite->charmap = lo->charmap;
    set_current_from(composite);
    switch (c) {
    case LC_COLLATE: _locale_refresh_mbstate(st->loaded[c].globals); break;
    case LC_CTYPE:
        _locale_refresh_ctype();
        _locale_refresh_mbstate(st->loaded[c].globals);
        break;
    case LC_TOD: _locale_refresh_tod(); break;
    case LC_SYNTAX: _locale_refresh_syntax(); break;
    default: break;
    }
    if (lo->init) lo->init(composite);
    drop_saved(st, c);
    return true;
}

// Every module's own copies of the locale variables get the library's values.
void publish_globals(const SetlocaleState *st) {
    for (int c = 0; c < kLocaleCategories; ++c) {
        LocaleGlobalsBlock *b = st->loaded[c].globals;
        // A category served by the built-in C object has no block, because the loader clears its
        // record.
        if (!b) continue;
        if (b->current_locale) *b->current_locale = CurrentLocale;
        if (b->current_ctype) *b->current_ctype = CurrentCtype;
        if (b->current_charmap) *b->current_charmap = CurrentCharmap;
        if (b->current_collate) *b->current_collate = CurrentCollate;
        if (b->current_monetary) *b->current_monetary = CurrentMonetary;
        if (b->current_numeric) *b->current_numeric = CurrentNumeric;
        if (b->current_time) *b->current_time = CurrentTime;
        if (b->current_messages) *b->current_messages = CurrentMessages;
        if (b->current_syntax) *b->current_syntax = CurrentSyntax;
        if (b->current_tod) *b->current_tod = CurrentTod;
        if (b->ctype) *b->ctype = _ctype;
        if (b->ctype_upperidx) *b->ctype_upperidx = _ctype_upperidx;
        if (b->ctype_loweridx) *b->ctype_loweridx = _ctype_loweridx;
        if (b->ctype_upper) *b->ctype_upper = _ctype_upper;
        if (b->ctype_lower) *b->ctype_lower = _ctype_lower;
        if (b->ctype_ctypeidx) *b->ctype_ctypeidx = _ctype_ctypeidx;
        if (b->ctype_cmask) *b->ctype_cmask = _ctype_cmask;
        if (b->ctype_mask) *b->ctype_mask = _ctype_mask;
        if (b->mb_cur_max) *b->mb_cur_max = _mb_cur_max;
    }
}

// The change itself, under the locale lock: false on failure.
bool change(SetlocaleState *st, int category, const char *locale) {
    if (!_crt_locale_parse(st, category, locale)) return false;
    // Both copies must precede _crt_locale_files, which overwrites file names and clears loaded
    // records. The loader searches the saved pair to reuse objects from before this change.
    memcpy(st->saved_files, st->files, sizeof st->files);
    memcpy(st->saved, st->loaded, sizeof st->loaded);
    if (!_crt_locale_files(st, category)) return false;
    bool ok = category == LC_ALL ? install_all(st) : install_one(st, category);
    if (ok) publish_globals(st);
    return ok;
}

}  // namespace

extern "C" {

/* setlocale */
char *setlocale(int category, const char *locale) {
    CrtGuard guard;
    if (category < LC_ALL || category >= kLocaleCategories) return nullptr;
    uint32_t rc = _RequestSem(&_locale_lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return nullptr;
    }
    SetlocaleState *st = &_crt_setlocale;
    if (!locale) {
        char *result = const_cast<char *>(_crt_locale_query(st, category));
        if (_ReleaseSem(&_locale_lock) != 0) _internal_err("setlocale", 1);
        return result;
    }
    char restore[kCompositeNameSize];
    // A private copy is needed because the query returns a pointer into the name slots or
    // composite_name, which the change can overwrite.
    strcpy(restore, _crt_locale_query(st, category));
    bool ok = change(st, category, locale);
    char *result = ok ? const_cast<char *>(_crt_locale_query(st, category)) : nullptr;
    if (_ReleaseSem(&_locale_lock) != 0) _internal_err("setlocale", 2);
    // The nested call requests the lock itself, so the restore starts after the release. The
    // restoring flag keeps a failed restore from starting another one. The caller gets null even
    // when the old locale is back.
    if (!ok && !st->restoring) {
        st->restoring = true;
        setlocale(category, restore);
        st->restoring = false;
    }
    return result;
}

}  // extern "C"
