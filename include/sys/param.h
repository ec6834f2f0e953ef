/* sys/param.h - system parameters older programs look for. */
#ifndef _SYS_PARAM_H
#define _SYS_PARAM_H
#include <limits.h>
#include <sys/types.h>

/* Supplies limits and integer arithmetic as macros; the arithmetic ones repeat arguments, so pass
   no side effects. */
#define MAXPATHLEN PATH_MAX
#define MAXHOSTNAMELEN 256
#define NBBY CHAR_BIT
#ifndef MIN
#define MIN(a, b) (((a) < (b)) ? (a) : (b))
#endif
#ifndef MAX
#define MAX(a, b) (((a) > (b)) ? (a) : (b))
#endif
#define howmany(x, y) (((x) + ((y) - 1)) / (y))
/* For example, roundup(10, 8) is 17 / 8 * 8 = 16. */
#define roundup(x, y) ((((x) + ((y) - 1)) / (y)) * (y))
#define powerof2(x) ((((x) - 1) & (x)) == 0)
#endif
