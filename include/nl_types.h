/* nl_types.h - message catalogs. */
#ifndef _NL_TYPES_H
#define _NL_TYPES_H
#include <_zepdefs.h>

typedef void *nl_catd;
#define NL_SETD 1          /* the default set number */
#define NL_CAT_LOCALE 1    /* catopen: take the language from LC_MESSAGES */

_ZEP_BEGIN
nl_catd catopen(const char *name, int oflag);
char *catgets(nl_catd catd, int set_id, int msg_id, const char *s);
int catclose(nl_catd catd);
_ZEP_END
#endif
