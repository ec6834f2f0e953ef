/* libgen.h - the last component and the directory of a path name.  Both
 * may change the string they are given; "/" and "\" separate components. */
#ifndef _LIBGEN_H
#define _LIBGEN_H
#include <_zepdefs.h>
_ZEP_BEGIN
char *basename(char *path);
char *dirname(char *path);
_ZEP_END
#endif
