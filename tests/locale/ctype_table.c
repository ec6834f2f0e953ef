/* The C locale's _ctype table: class bits of every byte and EOF, case
 * mapping, the macros against the functions, and the C locale's mirrors. */
#include <ctype.h>
#include <stdlib.h>
#include "harness.h"

#ifndef EOF
#define EOF (-1)
#endif

/* The class bits of the C locale, by character range. */
static const struct { int first, last; int bits; } kRanges[] = {
    {-1, -1, 0},
    {0, 8, 0x0020},      {9, 9, 0x1028},      {10, 13, 0x0028},
    {14, 31, 0x0020},    {32, 32, 0x140C},    {33, 47, 0x0610},
    {48, 57, 0x0E03},    {58, 64, 0x0610},    {65, 70, 0x0F81},
    {71, 90, 0x0F80},    {91, 96, 0x0610},    {97, 102, 0x0F41},
    {103, 122, 0x0F40},  {123, 126, 0x0610},  {127, 127, 0x0020},
    {128, 255, 0},
};

/* The ranges run without a gap from -1 to 255, so -1 comes back only for an argument outside them.
   'A' is 65, falls in 65 to 70 and gives 0x0F81: alnum, print, graph, alpha, upper and xdigit. */
static int expected_bits(int c) {
    for (unsigned i = 0; i < sizeof kRanges / sizeof kRanges[0]; ++i)
        if (c >= kRanges[i].first && c <= kRanges[i].last) return kRanges[i].bits;
    return -1;
}

typedef int (*ClassFn)(int);
/* The row order is the case order of by_macro, so a new class needs both. The bare names here are
   not followed by a parenthesis, so they give the functions and not the macros. */
static const struct { const char *name; ClassFn fn; int bit; } kClasses[] = {
    {"isalnum", isalnum, 0x0800}, {"isalpha", isalpha, 0x0100}, {"isblank", isblank, 0x1000},
    {"iscntrl", iscntrl, 0x0020}, {"isdigit", isdigit, 0x0002}, {"isgraph", isgraph, 0x0200},
    {"islower", islower, 0x0040}, {"isprint", isprint, 0x0400}, {"ispunct", ispunct, 0x0010},
    {"isspace", isspace, 0x0008}, {"isupper", isupper, 0x0080}, {"isxdigit", isxdigit, 0x0001},
};

/* The macro of each class, so that both forms are compared. */
static int by_macro(int k, int c) {
    switch (k) {
    case 0: return isalnum(c);
    case 1: return isalpha(c);
    case 2: return isblank(c);
    case 3: return iscntrl(c);
    case 4: return isdigit(c);
    case 5: return isgraph(c);
    case 6: return islower(c);
    case 7: return isprint(c);
    case 8: return ispunct(c);
    case 9: return isspace(c);
    case 10: return isupper(c);
    default: return isxdigit(c);
    }
}

int main(void) {
    int wrong_bits = 0, wrong_class = 0, wrong_case = 0;
    /* The loop starts at EOF, so the table must have a readable entry at index -1. */
    for (int c = -1; c <= 255; ++c) {
        int bits = expected_bits(c);
        if (_ctype[c] != bits) {
            if (!wrong_bits++) CHECK_EQ(_ctype[c], bits);
        }
        for (unsigned k = 0; k < sizeof kClasses / sizeof kClasses[0]; ++k) {
            /* The result must be the class bit itself, not just nonzero: for '5', 0x0E03 & 0x0002
               asks isdigit for exactly 2. */
            int want = bits & kClasses[k].bit;
            if (kClasses[k].fn(c) != want || by_macro((int)k, c) != want) {
                /* Only the first mismatch is reported with its values; the rest are counted and
                   fail the zero checks after the loop. */
                if (!wrong_class++) CHECK_EQ(kClasses[k].fn(c), want);
            }
        }
        int up = c >= 'a' && c <= 'z' ? c - 32 : c;
        int low = c >= 'A' && c <= 'Z' ? c + 32 : c;
        /* Parentheses around the name keep a function-like macro from expanding, so each mapping
           is tested as function and as macro. */
        if ((toupper)(c) != up || toupper(c) != up || (tolower)(c) != low || tolower(c) != low) {
            if (!wrong_case++) CHECK_EQ((toupper)(c), up);
        }
        /* Three runs of 257 entries follow each other: classes from -1, upper case from 256, lower
           case from 513. For 'a' the upper entry is 97 + 257 = 354 and holds 65. */
        if (_ctype[c + 257] != up || _ctype[c + 514] != low) wrong_case++;
    }
    CHECK_EQ(wrong_bits, 0);
    CHECK_EQ(wrong_class, 0);
    CHECK_EQ(wrong_case, 0);

    /* the cases that are easy to get wrong */
    CHECK_EQ(isalpha(EOF), 0);
    CHECK_EQ(toupper(EOF), -1);
    CHECK_EQ(tolower(EOF), -1);
    CHECK_EQ((toupper)(EOF), -1);
    CHECK_EQ(toupper(0xE4), 0xE4);
    /* Space has bits 0x140C, so the space bit 8 and the print bit 0x400 are set, but not the graph
       bit 0x200. */
    CHECK_EQ(isspace(' '), 8);
    CHECK_EQ(isprint(' '), 0x400);
    CHECK(isblank('\t') && iscntrl('\t') && isspace('\t') && !isprint('\t'));
    CHECK(!isblank('\n') && isspace('\v'));
    CHECK(!isgraph(' ') && isgraph('~') && !isprint(127));

    /* the C locale has no wide page tables or extension bits */
    CHECK(_ctype_upperidx == 0 && _ctype_loweridx == 0 && _ctype_upper == 0 && _ctype_lower == 0);
    CHECK(_ctype_cmask == 0 && _ctype_mask == 0 && _ctype_ctypeidx == 0);
    CHECK_EQ(_mb_cur_max, 2);
    CHECK_EQ(MB_CUR_MAX, 2);
    return TEST_DONE();
}
