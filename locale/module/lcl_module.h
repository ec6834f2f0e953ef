/* lcl_module.h - the records of a locale module, for modules written in C
 * (the output of the locale compiler and hand-written test modules).
 *
 * The layouts are those of the library's locale objects.  A module fills
 * the data; any method slot it leaves null (and any category pointer) is
 * served by the library's own method (or its C-locale object).  A module
 * exports one entry:
 *
 *     LclLocaleObject *instantiate(LclServices *services, LclGlobals **globals_slot);
 *
 * and may store the address of its LclGlobals record through globals_slot;
 * the library then keeps the module's copies of its locale variables
 * current.  Compile with zepcc -shared. */
#ifndef LCL_MODULE_H
#define LCL_MODULE_H
#include <stddef.h>
#include <stdint.h>
#include <locale.h>

/* Both values equal kLocaleMagic and kLocaleVersion in objects.h, so a module's headers read like
   those of the built-in objects. */
#define LCL_MAGIC 0x4C43
#define LCL_VERSION 0x00011000

typedef struct { uint16_t type_id, magic; uint32_t version, size; } LclHeader;
/* Untyped, so the compiler can't check a method's signature against its slot; it has to match the
   function pointer at the same offset in objects.h. */
typedef void *LclMethod;
/* type is the LOCALE_TYPE_ number from objects.h, for example 5 for a collate record; the trailing
   0 is the size field, as in the built-in objects. */
#define LCL_HEADER(type) { (type), LCL_MAGIC, LCL_VERSION, 0 }

typedef struct {
    LclHeader header;
    /* In the order of CharmapCategory: 0 is mbtowc, 7 csid, 10 mbrlen, 13 mbsrtowcs and 14
       wcsrtombs; 5, 6 and 12 are the slots the library never calls. */
    LclMethod methods[15];
    LclMethod init;
    void *data;
    const char *codeset;
    int mb_cur_max, mb_cur_min, reserved;
    const uint8_t *csid_table;
} LclCharmap;
/* 12 for the header, 15 * 4 for the methods and 7 * 4 for the rest. The sum needs 4-byte pointers,
   so a 64-bit build stops here. */
_Static_assert(sizeof(LclCharmap) == 100, "charmap");

/* The record's nord decides which member is read: list when it is above 1, otherwise pair. */
typedef union { uint16_t pair[2]; const uint16_t *list; } LclWeights;
/* An array of these ends with an entry whose tail is null. */
typedef struct { const char *tail; LclWeights weights; uint16_t id; uint8_t reserved[6]; } LclTail;
typedef struct { LclWeights weights; const LclTail *elements; uint16_t order_start, order_length; } LclCollRow;
typedef struct {
    const char *text; LclWeights weights; uint16_t id, order_start, order_length, reserved;
} LclCollElement;
_Static_assert(sizeof(LclCollRow) == 12, "row");
_Static_assert(sizeof(LclCollElement) == 16, "element");

struct LclCollate;
typedef int (*LclStrcoll)(struct LclCollate *co, const char *s1, const char *s2, int *err);
typedef size_t (*LclStrxfrm)(struct LclCollate *co, char *dst, const char *src, size_t n, int *err);
typedef struct LclCollate {
    LclHeader header;
    LclStrcoll strcoll;
    LclStrxfrm strxfrm;
    /* null_slot stays null even in a complete module; it only keeps regcomp at offset 32. */
    LclMethod unused1, unused2, null_slot, regcomp, regerror, regexec, regfree, init;
    void *data;
    uint8_t nord, pad1[3];
    int32_t reserved1;
    uint16_t wc_min, wc_max, weight_min, weight_max;
    /* Indexed by wide character from 0, not from wc_min, so a table that is present needs wc_max +
       1 rows. */
    const LclCollRow *char_table;
    int32_t reserved2[2];
    uint16_t element_count, pad2;
    const LclCollElement *element_table;
    const uint16_t *order_table;
    uint16_t order_count, pad3;
} LclCollate;
_Static_assert(sizeof(LclCollate) == 100, "collate");

typedef struct { const char *name; int32_t mask; const uint16_t *members; int32_t member_count; } LclClass;
typedef struct {
    LclHeader header;
    LclMethod towupper, towlower, wctype, iswctype, init;
    void *data;
    uint16_t min_wc, max_wc;
    /* For wide characters from 256 up: 0x0141 takes index byte 1, which selects a page, then entry
       0x41 of it. Index byte 0 means there is no page. */
    const uint8_t *upperidx, *loweridx;
    const uint16_t *upper, *lower;
    const short *ctype_table;
    const uint16_t *cmask;
    const uint32_t *mask;
    const uint8_t *ctypeidx;
    uint8_t class_count, pad[3];
    const LclClass *classes;
} LclCtype;
_Static_assert(sizeof(LclCtype) == 80, "ctype");

typedef struct {
    LclHeader header;
    LclMethod strfmon, init;
    void *data;
    const char *int_curr_symbol, *currency_symbol, *mon_decimal_point, *mon_thousands_sep,
        *mon_grouping, *positive_sign, *negative_sign;
    /* 0xFF marks a value that is not available; 0 is a real value. */
    char int_frac_digits, frac_digits, p_cs_precedes, p_sep_by_space, n_cs_precedes,
        n_sep_by_space, p_sign_posn, n_sign_posn;
    const char *debit_sign, *credit_sign, *left_parenthesis, *right_parenthesis;
} LclMonetary;
_Static_assert(sizeof(LclMonetary) == 76, "monetary");

typedef struct {
    LclHeader header;
    LclMethod init;
    void *data;
    const char *decimal_point, *thousands_sep, *grouping;
} LclNumeric;
_Static_assert(sizeof(LclNumeric) == 32, "numeric");

typedef struct {
    LclHeader header;
    LclMethod rpmatch, init;
    void *data;
    const char *yesexpr, *noexpr;
} LclMessages;
_Static_assert(sizeof(LclMessages) == 32, "messages");

/* Months come before days here, the reverse of LclTime, so the name pointers can't be copied
   across as one block. */
typedef struct {
    char *abmon[12], *mon[12], *abday[7], *day[7];
    char *d_t_fmt, *d_fmt, *t_fmt, *am, *pm, *t_fmt_ampm;
} LclDtConv;

typedef struct {
    LclHeader header;
    LclMethod strftime, strptime, wcsftime, init;
    void *data;
    LclMethod localdtconv;
    const char *d_fmt, *t_fmt, *d_t_fmt, *t_fmt_ampm;
    /* From abday to alt_digits the library indexes one run of 44 pointers, so mon[0] is entry 26
       and am_pm[0] entry 38; nothing may be inserted or reordered. */
    const char *abday[7], *day[7], *abmon[12], *mon[12], *am_pm[2];
    const char *era, *era_year, *era_d_fmt;
    const char *const *alt_digits;
    int alt_digit_count;
    LclDtConv *dtconv;
} LclTime;
_Static_assert(sizeof(LclTime) == 236, "time");

typedef struct {
    LclHeader header;
    LclMethod init;
    void *data;
    int tz_minutes_west;
    const char *std_name, *dst_name;
    /* Start and end fields alternate. A week of 0 makes the day field a day of the month, and a
       negative week counts from the month's end: week -1, day 0 is the last Sunday. */
    int dst_start_month, dst_end_month, dst_start_week, dst_end_week, dst_start_day, dst_end_day,
        dst_start_time, dst_end_time, dst_shift;
    const char *utc_name;
} LclTod;
_Static_assert(sizeof(LclTod) == 72, "tod");

typedef struct {
    LclHeader header;
    LclMethod init;
    void *data;
    const char *codeset;
    /* Same order as SyntaxCategory, from backslash at 0 to grave_accent at 12, with each right
       brace or bracket before its left one. */
    const char *chars[13];
} LclSyntax;
_Static_assert(sizeof(LclSyntax) == 76, "syntax");

typedef struct LclLocaleObject {
    LclHeader header;
    LclMethod nl_langinfo, localeconv, init;
    void *data;
    const char *nl_info[51];
    struct lconv *lconv;
    LclCharmap *charmap;
    LclCollate *collate;
    LclCtype *ctype;
    LclMonetary *monetary;
    LclNumeric *numeric;
    LclMessages *messages;
    LclTime *time;
    LclTod *tod;
    LclSyntax *syntax;
} LclLocaleObject;
_Static_assert(sizeof(LclLocaleObject) == 272, "locale");

typedef struct {
    void *(*malloc)(size_t);
    void (*free)(void *);
    char *(*fcvt)(double, int, int *, int *);
    int (*atoi)(const char *);
    void *globals;
} LclServices;

typedef struct {
    /* Each member holds the address of a module variable, not its value. The order differs from
       LclLocaleObject: ctype precedes charmap, and syntax precedes tod. */
    void **current_locale, **current_ctype, **current_charmap, **current_collate,
        **current_monetary, **current_numeric, **current_time, **current_messages,
        **current_syntax, **current_tod;
    const short **ctype;
    const unsigned char **ctype_upperidx, **ctype_loweridx;
    const unsigned short **ctype_upper, **ctype_lower;
    const unsigned char **ctype_ctypeidx;
    const unsigned short **ctype_cmask;
    const unsigned int **ctype_mask;
    int *mb_cur_max;
} LclGlobals;
_Static_assert(sizeof(LclGlobals) == 76, "globals");

/* Keeps instantiate visible to the loader even when the module is built with hidden default
   visibility. */
#define LCL_EXPORT __attribute__((visibility("default")))

#endif
