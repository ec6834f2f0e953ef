// monetary.h - strfmon's conversion record and the formatting of one amount.
#pragma once

#include "locale/objects.h"

struct MonetaryConversion {
    int right_precision;
    int left_precision;
    int width;
    char fill[4];              // one multibyte character
    int fill_length;
    int no_grouping;           // "^"
    int sign_rules;            // "+"
    int debit_credit;          // "C"
    int parentheses;           // "("
    int no_symbol;             // "!"
    int left_justify;          // "-"
    bool has_width, has_left, has_right;
    const char *symbol;        // int_curr_symbol or currency_symbol
    const char *decimal_point;
};

// Append the formatted amount to out (at most room bytes); the number of
// bytes it needs, or -1 if the digits cannot be had.
int _crt_format_amount(const MonetaryCategory *mo, const MonetaryConversion &cv, double value, char *out,
                       size_t room);
