// objects.h - the locale object model.
//
// A locale is a LocaleObject that binds nine category objects.  Every
// object starts with an ObjectHeader, then a table of methods, then data.
// A method receives its object first (a category init receives the
// LocaleObject), followed by the arguments of the public function it serves.
// Locale modules fill the same records, so every offset is fixed and
// checked below.
//
// Locale-dependent functions read the current pointer of their category on
// every call and call the method stored in the object; only setlocale (and
// _tzset, for CurrentTod) changes the pointers.  Readers take no lock.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <langinfo.h>
#include <locale.h>
#include <variant.h>
#include <wchar.h>
#include <wctype.h>
#include "runtime/crt.h"

struct tm;
struct LocaleObject;

constexpr uint16_t kLocaleMagic = 0x4C43;  // the bytes "CL"
constexpr uint32_t kLocaleVersion = 0x00011000;

enum : uint16_t {
    LOCALE_TYPE_LOCALE = 2,
    LOCALE_TYPE_CHARMAP = 3,
    LOCALE_TYPE_CTYPE = 4,
    LOCALE_TYPE_COLLATE = 5,
    LOCALE_TYPE_NUMERIC = 6,
    LOCALE_TYPE_MONETARY = 7,
    LOCALE_TYPE_TIME = 8,
    LOCALE_TYPE_MESSAGES = 9,
    LOCALE_TYPE_SYNTAX = 10,
    LOCALE_TYPE_TOD = 11
};

struct ObjectHeader {
    uint16_t type_id;
    uint16_t magic;     // kLocaleMagic
    uint32_t version;   // kLocaleVersion in the built-in objects
    uint32_t size;      // 0 in the built-in objects
};
static_assert(sizeof(ObjectHeader) == 12);

// A slot the library never calls; built-in objects fill it with a routine
// that returns 0.
using UnusedMethod = int (*)(void);
// A category's init: fills the LocaleObject's langinfo items and lconv
// fields from the category.
using CategoryInit = void (*)(LocaleObject *locale);

constexpr int kLanginfoItems = 51;

// ---- character map --------------------------------------------------------
struct CharmapCategory {
    ObjectHeader header;
    int (*mbtowc)(CharmapCategory *cm, wchar_t *pwc, const char *s, size_t n);
    size_t (*mbstowcs)(CharmapCategory *cm, wchar_t *dst, const char *src, size_t n);
    int (*wctomb)(CharmapCategory *cm, char *s, wchar_t wc);
    size_t (*wcstombs)(CharmapCategory *cm, char *dst, const wchar_t *src, size_t n);
    int (*mblen)(CharmapCategory *cm, const char *s, size_t n);
    UnusedMethod unused1;
    UnusedMethod unused2;
    int (*csid)(CharmapCategory *cm, const char *s);
    int (*wcsid)(CharmapCategory *cm, wchar_t wc);
    int (*mbsinit)(CharmapCategory *cm, const mbstate_t *ps);
    size_t (*mbrlen)(CharmapCategory *cm, int *err, const char *s, size_t n, mbstate_t *ps);
    size_t (*mbrtowc)(CharmapCategory *cm, int *err, wchar_t *pwc, const char *s, size_t n,
                      mbstate_t *ps);
    UnusedMethod unused3;
    size_t (*mbsrtowcs)(CharmapCategory *cm, int *err, wchar_t *dst, const char **src, size_t n,
                        mbstate_t *ps);
    size_t (*wcsrtombs)(CharmapCategory *cm, int *err, char *dst, const wchar_t **src, size_t n,
                        mbstate_t *ps);
    CategoryInit init;
    void *data;
    const char *codeset;
    int mb_cur_max;
    int mb_cur_min;
    int reserved;                 // 1, not read
    const uint8_t *csid_table;    // character-set id per wide character, or null
};
static_assert(offsetof(CharmapCategory, mbtowc) == 12);
static_assert(offsetof(CharmapCategory, csid) == 40);
static_assert(offsetof(CharmapCategory, mbrlen) == 52);
static_assert(offsetof(CharmapCategory, mbsrtowcs) == 64);
static_assert(offsetof(CharmapCategory, init) == 72);
static_assert(offsetof(CharmapCategory, codeset) == 80);
static_assert(offsetof(CharmapCategory, csid_table) == 96);
static_assert(sizeof(CharmapCategory) == 100);

// ---- collation ------------------------------------------------------------
// Weights of a character or collating element: two weights in place, or,
// when the category's nord is above 1, a pointer to the array of weights.
union CollateWeights {
    uint16_t pair[2];
    const uint16_t *list;
};
static_assert(sizeof(CollateWeights) == 4);

// An entry of a character's list of the collating elements it begins.
struct CollateTail {
    const char *tail;             // the element's text after its first character; null ends the list
    CollateWeights weights;
    uint16_t id;
    uint8_t reserved[6];
};
static_assert(sizeof(CollateTail) == 16);

struct CollateRow {
    CollateWeights weights;
    const CollateTail *elements;  // collating elements beginning with the character, or null
    uint16_t order_start;         // the character's equivalence run in order_table
    uint16_t order_length;
};
static_assert(sizeof(CollateRow) == 12);

struct CollateElement {
    const char *text;
    CollateWeights weights;
    uint16_t id;
    uint16_t order_start;
    uint16_t order_length;
    uint16_t reserved;
};
static_assert(sizeof(CollateElement) == 16);

struct CollateCategory {
    ObjectHeader header;
    int (*strcoll)(CollateCategory *co, const char *s1, const char *s2, int *err);
    size_t (*strxfrm)(CollateCategory *co, char *dst, const char *src, size_t n, int *err);
    UnusedMethod unused1;
    UnusedMethod unused2;
    UnusedMethod null_slot;       // always null
    int (*regcomp)(CollateCategory *co, void *preg, const char *pattern, int cflags);
    size_t (*regerror)(CollateCategory *co, int errcode, const void *preg, char *buf, size_t size);
    int (*regexec)(CollateCategory *co, const void *preg, const char *string, size_t nmatch,
                   void *pmatch, int eflags);
    int (*regfree)(CollateCategory *co, void *preg);
    CategoryInit init;
    void *data;
    uint8_t nord;                 // weight index used by bracket expressions
    uint8_t pad1[3];
    int32_t reserved1;            // 1, not read
    uint16_t wc_min;
    uint16_t wc_max;
    uint16_t weight_min;
    uint16_t weight_max;
    const CollateRow *char_table; // one row per wide character 0..wc_max, or null
    int32_t reserved2[2];
    uint16_t element_count;
    uint16_t pad2;
    const CollateElement *element_table;
    const uint16_t *order_table;  // collation values in collation order
    uint16_t order_count;
    uint16_t pad3;
};
static_assert(offsetof(CollateCategory, regcomp) == 32);
static_assert(offsetof(CollateCategory, init) == 48);
static_assert(offsetof(CollateCategory, nord) == 56);
static_assert(offsetof(CollateCategory, wc_min) == 64);
static_assert(offsetof(CollateCategory, weight_min) == 68);
static_assert(offsetof(CollateCategory, char_table) == 72);
static_assert(offsetof(CollateCategory, element_count) == 84);
static_assert(offsetof(CollateCategory, element_table) == 88);
static_assert(offsetof(CollateCategory, order_table) == 92);
static_assert(offsetof(CollateCategory, order_count) == 96);
static_assert(sizeof(CollateCategory) == 100);

// ---- character classes ----------------------------------------------------
struct CtypeClass {
    const char *name;
    int32_t mask;
    const wchar_t *members;       // zero-terminated
    int32_t member_count;
};
static_assert(sizeof(CtypeClass) == 16);

struct CtypeCategory {
    ObjectHeader header;
    wint_t (*towupper)(CtypeCategory *ct, wint_t wc);
    wint_t (*towlower)(CtypeCategory *ct, wint_t wc);
    wctype_t (*wctype)(CtypeCategory *ct, const char *name);
    int (*iswctype)(CtypeCategory *ct, wint_t wc, wctype_t mask);
    CategoryInit init;
    void *data;
    uint16_t min_wc;
    uint16_t max_wc;
    // Two-level tables for wide characters of 256 and above: the index byte
    // of wc / 256 selects a 256-entry page (0: no page).
    const uint8_t *upperidx;
    const uint8_t *loweridx;
    const uint16_t *upper;
    const uint16_t *lower;
    const short *ctype_table;     // the _ctype table
    const uint16_t *cmask;        // extension class bits of 0-255, or null
    const uint32_t *mask;         // class masks of the pages of ctypeidx
    const uint8_t *ctypeidx;
    uint8_t class_count;
    uint8_t pad[3];
    const CtypeClass *classes;
};
static_assert(offsetof(CtypeCategory, towupper) == 12);
static_assert(offsetof(CtypeCategory, data) == 32);
static_assert(offsetof(CtypeCategory, min_wc) == 36);
static_assert(offsetof(CtypeCategory, upperidx) == 40);
static_assert(offsetof(CtypeCategory, ctype_table) == 56);
static_assert(offsetof(CtypeCategory, ctypeidx) == 68);
static_assert(offsetof(CtypeCategory, class_count) == 72);
static_assert(offsetof(CtypeCategory, classes) == 76);
static_assert(sizeof(CtypeCategory) == 80);

// ---- monetary -------------------------------------------------------------
struct MonetaryCategory {
    ObjectHeader header;
    int (*strfmon)(MonetaryCategory *mo, char *s, size_t maxsize, const char *format, va_list args);
    CategoryInit init;
    void *data;
    const char *int_curr_symbol;
    const char *currency_symbol;
    const char *mon_decimal_point;
    const char *mon_thousands_sep;
    const char *mon_grouping;
    const char *positive_sign;
    const char *negative_sign;
    char int_frac_digits;         // the char fields hold 0xFF when not available
    char frac_digits;
    char p_cs_precedes;
    char p_sep_by_space;
    char n_cs_precedes;
    char n_sep_by_space;
    char p_sign_posn;
    char n_sign_posn;
    const char *debit_sign;
    const char *credit_sign;
    const char *left_parenthesis;
    const char *right_parenthesis;
};
static_assert(offsetof(MonetaryCategory, int_curr_symbol) == 24);
static_assert(offsetof(MonetaryCategory, int_frac_digits) == 52);
static_assert(offsetof(MonetaryCategory, debit_sign) == 60);
static_assert(sizeof(MonetaryCategory) == 76);

// ---- numeric --------------------------------------------------------------
struct NumericCategory {
    ObjectHeader header;
    CategoryInit init;
    void *data;
    const char *decimal_point;
    const char *thousands_sep;
    const char *grouping;
};
static_assert(offsetof(NumericCategory, decimal_point) == 20);
static_assert(sizeof(NumericCategory) == 32);

// ---- yes/no responses -----------------------------------------------------
struct MessagesCategory {
    ObjectHeader header;
    int (*rpmatch)(MessagesCategory *me, const char *response);
    CategoryInit init;
    void *data;
    const char *yesexpr;
    const char *noexpr;
};
static_assert(offsetof(MessagesCategory, yesexpr) == 24);
static_assert(sizeof(MessagesCategory) == 32);

// ---- time-zone and daylight-saving rule -------------------------------------
struct TodCategory {
    ObjectHeader header;
    CategoryInit init;
    void *data;
    int tz_minutes_west;
    const char *std_name;
    const char *dst_name;         // null or "": no daylight time
    // Each start field is followed by its end field.
    int dst_start_month;
    int dst_end_month;
    int dst_start_week;           // 0: the day field is a day of the month; < 0 from the end
    int dst_end_week;
    int dst_start_day;
    int dst_end_day;
    int dst_start_time;           // seconds after midnight
    int dst_end_time;
    int dst_shift;                // seconds
    const char *utc_name;
};
static_assert(offsetof(TodCategory, tz_minutes_west) == 20);
static_assert(offsetof(TodCategory, dst_start_month) == 32);
static_assert(offsetof(TodCategory, dst_end_month) == offsetof(TodCategory, dst_start_month) + 4);
static_assert(offsetof(TodCategory, dst_end_time) == offsetof(TodCategory, dst_start_time) + 4);

// The C locale's time zone under the given names: 300 minutes west, daylight
// time (one hour) from the first Sunday of April at 01:00 to the last Sunday
// of October at 02:00.  Also the starting state of the "TZ" object.
constexpr TodCategory _loc_c_tod(CategoryInit init, const char *std_name, const char *dst_name) {
    return {
        .header = {LOCALE_TYPE_TOD, kLocaleMagic, kLocaleVersion, 0},
        .init = init,
        .data = nullptr,
        .tz_minutes_west = 300,
        .std_name = std_name,
        .dst_name = dst_name,
        .dst_start_month = 4,
        .dst_end_month = 10,
        .dst_start_week = 1,
        .dst_end_week = -1,
        .dst_start_day = 0,
        .dst_end_day = 0,
        .dst_start_time = 3600,
        .dst_end_time = 7200,
        .dst_shift = 3600,
        .utc_name = "UTC",
    };
}
static_assert(offsetof(TodCategory, dst_shift) == 64);
static_assert(sizeof(TodCategory) == 72);

// ---- time -------------------------------------------------------------------
struct TimeCategory {
    ObjectHeader header;
    size_t (*strftime)(TimeCategory *ti, TodCategory *tod, char *s, size_t max, const char *format,
                       const struct tm *tm);
    char *(*strptime)(TimeCategory *ti, const char *text, const char *format, struct tm *tm);
    size_t (*wcsftime)(TimeCategory *ti, wchar_t *wcs, size_t max, const wchar_t *format,
                       const struct tm *tm, int *err);
    CategoryInit init;
    void *data;
    DtConv *(*localdtconv)(TimeCategory *ti);
    const char *d_fmt;
    const char *t_fmt;
    const char *d_t_fmt;
    const char *t_fmt_ampm;
    // abday .. era_d_fmt (and alt_digits) form one run of 44 pointers:
    // abday 0-6, day 7-13, abmon 14-25, mon 26-37, am_pm 38-39, era 40,
    // era_year 41, era_d_fmt 42, alt_digits 43 (see time_names).
    const char *abday[7];
    const char *day[7];
    const char *abmon[12];
    const char *mon[12];
    const char *am_pm[2];
    const char *era;
    const char *era_year;
    const char *era_d_fmt;
    const char *const *alt_digits;
    int alt_digit_count;
    DtConv *dtconv;
};
static_assert(offsetof(TimeCategory, localdtconv) == 32);
static_assert(offsetof(TimeCategory, d_fmt) == 36);
static_assert(offsetof(TimeCategory, abday) == 52);
static_assert(offsetof(TimeCategory, day) == 52 + 7 * 4);
static_assert(offsetof(TimeCategory, abmon) == 52 + 14 * 4);
static_assert(offsetof(TimeCategory, mon) == 52 + 26 * 4);
static_assert(offsetof(TimeCategory, am_pm) == 52 + 38 * 4);
static_assert(offsetof(TimeCategory, era) == 52 + 40 * 4);
static_assert(offsetof(TimeCategory, era_d_fmt) == 52 + 42 * 4);
static_assert(offsetof(TimeCategory, alt_digits) == 52 + 43 * 4);
static_assert(offsetof(TimeCategory, dtconv) == 232);
static_assert(sizeof(TimeCategory) == 236);

// The run of names from abday on, indexed as in TimeCategory.
inline const char *const *time_names(const TimeCategory *ti) { return ti->abday; }

static_assert(sizeof(DtConv) == 44 * 4);
static_assert(offsetof(DtConv, d_t_fmt) == 38 * 4);

// ---- variant syntax characters --------------------------------------------
struct SyntaxCategory {
    ObjectHeader header;
    CategoryInit init;
    void *data;
    const char *codeset;
    // The first character of each string is the variant character.
    const char *backslash;
    const char *right_brace;
    const char *left_brace;
    const char *right_bracket;
    const char *left_bracket;
    const char *circumflex;
    const char *tilde;
    const char *exclamation_mark;
    const char *number_sign;
    const char *vertical_line;
    const char *dollar_sign;
    const char *commercial_at;
    const char *grave_accent;
};
static_assert(offsetof(SyntaxCategory, codeset) == 20);
static_assert(offsetof(SyntaxCategory, grave_accent) == 72);
static_assert(sizeof(SyntaxCategory) == 76);

static_assert(sizeof(variant) == 20);
static_assert(offsetof(variant, backslash) == 4);
static_assert(offsetof(variant, grave_accent) == 16);

// ---- the locale object ------------------------------------------------------
static_assert(sizeof(struct lconv) == 64);
static_assert(offsetof(struct lconv, int_frac_digits) == 40);
static_assert(offsetof(struct lconv, left_parenthesis) == 48);

struct LocaleObject {
    ObjectHeader header;
    const char *(*nl_langinfo)(LocaleObject *lo, nl_item item);
    struct lconv *(*localeconv)(LocaleObject *lo);
    void (*init)(LocaleObject *lo);
    void *data;
    const char *nl_info[kLanginfoItems];
    struct lconv *lconv;
    CharmapCategory *charmap;
    CollateCategory *collate;
    CtypeCategory *ctype;
    MonetaryCategory *monetary;
    NumericCategory *numeric;
    MessagesCategory *messages;
    TimeCategory *time;
    TodCategory *tod;
    SyntaxCategory *syntax;
};
static_assert(offsetof(LocaleObject, nl_langinfo) == 12);
static_assert(offsetof(LocaleObject, init) == 20);
static_assert(offsetof(LocaleObject, nl_info) == 28);
static_assert(offsetof(LocaleObject, lconv) == 232);
static_assert(offsetof(LocaleObject, charmap) == 236);
static_assert(offsetof(LocaleObject, syntax) == 268);
static_assert(sizeof(LocaleObject) == 272);

// ---- the objects in effect ----------------------------------------------------
extern LocaleObject *CurrentLocale;
extern CharmapCategory *CurrentCharmap;
extern CollateCategory *CurrentCollate;
extern CtypeCategory *CurrentCtype;
extern MonetaryCategory *CurrentMonetary;
extern NumericCategory *CurrentNumeric;
extern MessagesCategory *CurrentMessages;
extern TimeCategory *CurrentTime;
extern TodCategory *CurrentTod;
extern SyntaxCategory *CurrentSyntax;

// The built-in C ("POSIX") locale.
extern LocaleObject _crt_c_locale;
extern struct lconv _crt_c_lconv;
extern CharmapCategory _crt_c_charmap;
extern CollateCategory _crt_c_collate;
extern CtypeCategory _crt_c_ctype;
extern MonetaryCategory _crt_c_monetary;
extern NumericCategory _crt_c_numeric;
extern MessagesCategory _crt_c_messages;
extern TimeCategory _crt_c_time;
extern TodCategory _crt_c_tod;
extern SyntaxCategory _crt_c_syntax;
struct CollationOrder {
    uint16_t values[256];
};
extern const CollationOrder _crt_c_order;  // the values 0..255 in order

// The C locale's _ctype table (entry 0 of the class bits), built at start-up.
extern const short *_crt_c_class_table;

// The variant-character record that getsyntx returns.
extern struct variant _crt_variant;

// Guards the table of loaded locales; taken by setlocale only.
extern LibSem _locale_lock;

// Built-in methods that belong to the subsystems using them (collation,
// regular expressions, monetary formatting and responses, time formatting
// and parsing).  Each subsystem defines its routine under this name and
// signature; the slot of the built-in object stays null until it does.
#define LOCALE_PROVIDED __attribute__((weak, visibility("hidden")))
int _builtin_strcoll(CollateCategory *co, const char *s1, const char *s2, int *err) LOCALE_PROVIDED;
size_t _builtin_strxfrm(CollateCategory *co, char *dst, const char *src, size_t n, int *err)
    LOCALE_PROVIDED;
int _builtin_regcomp(CollateCategory *co, void *preg, const char *pattern, int cflags) LOCALE_PROVIDED;
size_t _builtin_regerror(CollateCategory *co, int errcode, const void *preg, char *buf, size_t size)
    LOCALE_PROVIDED;
int _builtin_regexec(CollateCategory *co, const void *preg, const char *string, size_t nmatch,
                     void *pmatch, int eflags) LOCALE_PROVIDED;
int _builtin_regfree(CollateCategory *co, void *preg) LOCALE_PROVIDED;
int _builtin_strfmon(MonetaryCategory *mo, char *s, size_t maxsize, const char *format, va_list args)
    LOCALE_PROVIDED;
int _builtin_rpmatch(MessagesCategory *me, const char *response) LOCALE_PROVIDED;
size_t _builtin_strftime(TimeCategory *ti, TodCategory *tod, char *s, size_t max, const char *format,
                         const struct tm *tm) LOCALE_PROVIDED;
char *_builtin_strptime(TimeCategory *ti, const char *text, const char *format, struct tm *tm)
    LOCALE_PROVIDED;
size_t _builtin_wcsftime(TimeCategory *ti, wchar_t *wcs, size_t max, const wchar_t *format,
                         const struct tm *tm, int *err) LOCALE_PROVIDED;
#undef LOCALE_PROVIDED

// The exported time-zone variables that the time-zone refresh rewrites.
extern "C" {
extern char *_tzname[2];
extern long _timezone;
extern int _daylight;
}

extern "C" {
// ---- start-up, shutdown and the refresh of the exported mirrors -------------
int _ctype_startup(void);      // builds the C locale's _ctype table; 0 or -1
void _ctype_shutdown(void);    // frees it
int _locale_startup(void);     // locale lock, built-in ctype table, mirrors; 0 or -1
int _locale_shutdown(void);    // closes the locale lock; 0

// Rewrite the exported data from the current objects (under the locale lock).
void _locale_refresh_ctype(void);     // _ctype and its companions from CurrentCtype
// _mb_cur_max from CurrentCharmap and the lead-byte table for the code page
// its codeset names; globals_slot is the changed category's module
// registration (null for the built-in locale).
void _locale_refresh_mbstate(const void *globals_slot);
void _locale_refresh_tod(void);       // _tzname, _timezone, _daylight from CurrentTod
void _locale_refresh_syntax(void);    // the getsyntx record from CurrentSyntax

// ---- wide-to-multibyte conversion for the library's own callers ------------
// Each calls the method of CurrentCharmap; the restartable one passes the
// calling thread's errno.
int _crt_wctomb(char *s, wchar_t wc);
size_t _crt_wcstombs(char *dst, const wchar_t *src, size_t n);
size_t _crt_wcsrtombs(char *dst, const wchar_t **src, size_t n, mbstate_t *ps);
size_t _crt_wcslen(const wchar_t *s);   // 16-bit units before the terminating 0
}

// Whether b is a lead byte of the process's lead-byte table (false when the
// table is absent).
bool _crt_is_lead_byte(uint8_t b);
