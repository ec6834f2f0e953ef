/* A hand-written locale module for the setlocale tests.
 *   VARIANT 1: TESTLOC.LCL, decimal point ",", strcoll in reverse byte order
 *   VARIANT 2: ALTONLY\ZEP-850.LCL (and LPONLY.LCL), decimal point "!"
 *   VARIANT 3: BADMAGIC.LCL, a locale object with the wrong magic
 *   VARIANT 4: NOINST.LCL, no instantiate entry
 * strxfrm(NULL, "?", 0) reports what the library stored in the module's own
 * copies of its variables: mb_cur_max * 1000 + 1 if the current collation
 * object is this module's. */
#include "locale/module/lcl_module.h"
#include <string.h>

#ifndef VARIANT
/* The default when the build does not define VARIANT. */
#define VARIANT 1
#endif
#if VARIANT == 2
#define POINT "!"
#else
/* Variants 3 and 4 get the comma as well; they differ from variant 1 in the magic or the entry
   only. */
#define POINT ","
#endif

/* The library writes to these two through the addresses in globals, and probe_strxfrm reads them
   back. */
static void *my_current_collate;
static int my_mb_cur_max;
/* Variant 4 leaves out instantiate, the only user of this record, hence the unused attribute. */
__attribute__((unused)) static LclGlobals globals = {.current_collate = &my_current_collate, .mb_cur_max = &my_mb_cur_max};

static int reverse_strcoll(LclCollate *co, const char *a, const char *b, int *err) {
    (void)co; (void)err;
    /* The negated result puts "b" before "a", an order that plain byte comparison cannot give, so
       a test can tell that this function was called. */
    return -strcmp(a, b);
}

/* Declared ahead of its initializer because probe_strxfrm needs its address and the initializer
   needs probe_strxfrm. */
static LclCollate collate;
static size_t probe_strxfrm(LclCollate *co, char *dst, const char *src, size_t n, int *err) {
    (void)co; (void)err;
    /* With mb_cur_max stored as 1 the answer is 1001 while this collation object is current, and
       1000 while another one is. */
    if (!dst && n == 0 && strcmp(src, "?") == 0)
        return (size_t)(my_mb_cur_max * 1000 + (my_current_collate == &collate));
    /* Otherwise the key is the string itself, cut to n - 1 bytes and terminated. The full length
       is returned even then: "abc" with n = 3 stores "ab" and returns 3. */
    size_t len = strlen(src);
    if (dst && n) {
        size_t c = len < n - 1 ? len : n - 1;
        memcpy(dst, src, c);
        dst[c] = 0;
    }
    return len;
}

static LclCollate collate = {
    .header = LCL_HEADER(5), .strcoll = reverse_strcoll, .strxfrm = probe_strxfrm,
    .reserved1 = 1, .wc_min = 0, .wc_max = 255, .weight_min = 0, .weight_max = 255,
};
/* The mb_cur_max of 1 given here is what the thousands in the probe's answer should show. */
static LclCharmap charmap = {
    .header = LCL_HEADER(3), .codeset = "ZEP-850", .mb_cur_max = 1, .mb_cur_min = 1, .reserved = 1,
};
/* The grouping string is one byte of value 3, and its end repeats that size: 1234567 groups as
   1.234.567. */
static LclNumeric numeric = {.header = LCL_HEADER(6), .decimal_point = POINT, .thousands_sep = ".", .grouping = "\3"};
static LclMonetary monetary = {
    .header = LCL_HEADER(7), .int_curr_symbol = "TST ", .currency_symbol = "T$",
    .mon_decimal_point = POINT, .mon_thousands_sep = ".", .mon_grouping = "\3",
    .positive_sign = "", .negative_sign = "-", .int_frac_digits = 2, .frac_digits = 2,
    .p_cs_precedes = 0, .p_sep_by_space = 1, .n_cs_precedes = 0, .n_sep_by_space = 1,
    .p_sign_posn = 1, .n_sign_posn = 1,
    .debit_sign = "", .credit_sign = "", .left_parenthesis = "", .right_parenthesis = "",
};
static LclMessages messages = {.header = LCL_HEADER(9), .yesexpr = "^[jJ]", .noexpr = "^[nN]"};
static LclTime time_names = {
    .header = LCL_HEADER(8), .d_fmt = "%d.%m.%Y", .t_fmt = "%T", .d_t_fmt = "%a %d %b %Y %T",
    .t_fmt_ampm = "", .abday = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    .day = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    .abmon = {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    .mon = {"Januar", "Februar", "Marz", "April", "Mai", "Juni", "Juli", "August", "September",
            "Oktober", "November", "Dezember"},
    .am_pm = {"", ""}, .era = "", .era_year = "", .era_d_fmt = "",
};
/* Minutes count westward, so -60 is one hour east of UTC. */
static LclTod tod = {
    .header = LCL_HEADER(11), .tz_minutes_west = -60, .std_name = "TST", .dst_name = "TDT",
    .dst_start_month = 3, .dst_end_month = 10, .dst_start_week = -1, .dst_end_week = -1,
    .dst_start_time = 7200, .dst_end_time = 10800, .dst_shift = 3600, .utc_name = "UTC",
};
/* Static storage starts as zeros, and the module does not fill this record in; it only hands over
   its address. */
static struct lconv lconv_record;

/* Only the magic changes in variant 3, so a refusal of that module can be put down to it. */
static LclLocaleObject locale_object = {
    .header = {2, VARIANT == 3 ? 0x4C44 : LCL_MAGIC, LCL_VERSION, 0},
    .lconv = &lconv_record,
    .charmap = &charmap, .collate = &collate, .numeric = &numeric, .monetary = &monetary,
    .messages = &messages, .time = &time_names, .tod = &tod,
};

#if VARIANT != 4
/* Both the globals and the object are static, so the caller gets pointers into the module and must
   not free them; they last only while it stays loaded. */
LCL_EXPORT LclLocaleObject *instantiate(LclServices *services, LclGlobals **globals_slot) {
    (void)services;
    *globals_slot = &globals;
    return &locale_object;
}
#else
/* The module still exports a function, but not under the name instantiate. */
LCL_EXPORT LclLocaleObject *not_the_entry(void) { return &locale_object; }
#endif
