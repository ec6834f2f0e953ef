/* era_locale.h - a test time object with eras and alternative digits.
 *
 * use_era_locale() copies the C locale's time object, gives the copy era
 * entries, era formats and alternative digits, and makes it the current
 * time object; use_c_time() restores the C locale's.
 */
#ifndef ERA_LOCALE_H
#define ERA_LOCALE_H
#include <string.h>
#include "../locale/lcpeek.h"

static char el_time[236];
static const char *el_digits[12] = {"zr", "un", "du", "tr", "qa", "ci", "se", "sp", "ok", "nv", "dk", "ek"};
static void *el_saved;

static void **el_current(void) { return (void **)lp_symbol("CurrentTime"); }

static void use_era_locale(const char *d_fmt) {
    void **cur = el_current();
    if (!cur) return;
    if (!el_saved) el_saved = *cur;
    memcpy(el_time, el_saved, sizeof el_time);
    LP(el_time, 212, const char *) =
        "+:1:1989/01/08:+*:Nova:%EC %Ey;+:1:1926/12/25:1989/01/07:Vetus:%EC%Ey;"
        "-:1:1800/01/01:1900/12/31:Ante:%Ey %EC";
    LP(el_time, 216, const char *) = "";
    LP(el_time, 220, const char *) = "%EY/%m";
    LP(el_time, 224, const char *const *) = el_digits;
    LP(el_time, 228, int) = 12;
    if (d_fmt) LP(el_time, 36, const char *) = d_fmt;
    *cur = el_time;
}

static void use_c_time(void) {
    void **cur = el_current();
    if (cur && el_saved) *cur = el_saved;
}
#endif
