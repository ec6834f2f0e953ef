/* assert.h - may be included more than once, with NDEBUG changing. */
#include <_zepdefs.h>
_ZEP_BEGIN
void _assert(const char *expression, const char *file, unsigned line) _ZEP_NORETURN;
_ZEP_END
#undef assert
#ifdef NDEBUG
#define assert(e) ((void)0)
#else
#define assert(e) ((e) ? (void)0 : _assert(#e, __FILE__, __LINE__))
#endif
#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L && !defined(__cplusplus) && !defined(static_assert)
#define static_assert _Static_assert
#endif
