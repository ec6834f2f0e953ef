/* langinfo.h - items of the current locale by number, and the date and
   time conventions as one record. */
#ifndef _LANGINFO_H
#define _LANGINFO_H
#include <_zepdefs.h>

typedef int nl_item;

/* Item numbers run from 1 to 50 without gaps, and each group of names is consecutive, so code may
   compute an item by adding to the group's first number; keep both properties when adding items. */
#define CODESET    1
#define D_T_FMT    2
#define D_FMT      3
#define T_FMT      4
#define T_FMT_AMPM 5
#define AM_STR     6
#define PM_STR     7
/* By the POSIX convention day 1 is Sunday, so ABDAY_1 + tm_wday selects a name: tm_wday 3 gives
   11, ABDAY_4, Wednesday. */
#define ABDAY_1    8
#define ABDAY_2    9
#define ABDAY_3    10
#define ABDAY_4    11
#define ABDAY_5    12
#define ABDAY_6    13
#define ABDAY_7    14
#define DAY_1      15
#define DAY_2      16
#define DAY_3      17
#define DAY_4      18
#define DAY_5      19
#define DAY_6      20
#define DAY_7      21
/* With tm_mon counted from 0, December is ABMON_1 + 11 = 33, ABMON_12. */
#define ABMON_1    22
#define ABMON_2    23
#define ABMON_3    24
#define ABMON_4    25
#define ABMON_5    26
#define ABMON_6    27
#define ABMON_7    28
#define ABMON_8    29
#define ABMON_9    30
#define ABMON_10   31
#define ABMON_11   32
#define ABMON_12   33
#define MON_1      34
#define MON_2      35
#define MON_3      36
#define MON_4      37
#define MON_5      38
#define MON_6      39
#define MON_7      40
#define MON_8      41
#define MON_9      42
#define MON_10     43
#define MON_11     44
#define MON_12     45
#define RADIXCHAR  46
#define THOUSEP    47
#define YESEXPR    48
#define NOEXPR     49
#define CRNCYSTR   50

/* the date and time conventions of the current locale */
typedef struct DtConv {
    /* The arrays count from 0 but the item names from 1, so ABMON_1 corresponds to abmon[0]. */
    char *abmon[12];
    char *mon[12];
    char *abday[7];
    char *day[7];
    char *d_t_fmt;
    char *d_fmt;
    char *t_fmt;
    char *am;
    char *pm;
    char *t_fmt_ampm;
} DtConv;

_ZEP_BEGIN
char *nl_langinfo(nl_item item);
DtConv *localdtconv(void);
_ZEP_END
#endif
