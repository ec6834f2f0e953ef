// Queries of the current locale: localeconv, nl_langinfo, localdtconv and
// getsyntx.
#include "locale/objects.h"
#include "runtime/guard.h"

extern "C" {

/* localeconv */
struct lconv *localeconv(void) {
    CrtGuard guard;
    LocaleObject *lo = CurrentLocale;
    return lo->localeconv(lo);
}

/* nl_langinfo */
char *nl_langinfo(nl_item item) {
    CrtGuard guard;
    if (item < 0 || item >= kLanginfoItems) return nullptr;
    LocaleObject *lo = CurrentLocale;
    return const_cast<char *>(lo->nl_langinfo(lo, item));
}

/* localdtconv */
DtConv *localdtconv(void) {
    CrtGuard guard;
    TimeCategory *ti = CurrentTime;
    return ti->localdtconv(ti);
}

/* getsyntx */
struct variant *getsyntx(void) { return &_crt_variant; }

}  // extern "C"
