/* getopt.h - the option scanner with long options. */
#ifndef _GETOPT_H
#define _GETOPT_H
#include <_zepdefs.h>

#define no_argument 0
#define required_argument 1
#define optional_argument 2

struct option {
    const char *name;
    int has_arg;                /* no_argument, required_argument, optional_argument */
    int *flag;                  /* null: getopt_long returns val; else *flag = val, returns 0 */
    int val;
};

_ZEP_BEGIN
extern char *optarg;
extern int optind, opterr, optopt;
int getopt(int argc, char *const argv[], const char *optstring);
int getopt_long(int argc, char *const argv[], const char *optstring, const struct option *options, int *index);
_ZEP_END
#endif
