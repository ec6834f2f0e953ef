/* _zepdefs.h - definitions shared by the library's public headers. */
#ifndef _ZEPDEFS_H
#define _ZEPDEFS_H

#ifdef __cplusplus
#define _ZEP_BEGIN extern "C" {
#define _ZEP_END }
#else
#define _ZEP_BEGIN
#define _ZEP_END
#endif

#ifndef NULL
#ifdef __cplusplus
#define NULL nullptr
#else
#define NULL ((void *)0)
#endif
#endif

#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef __SIZE_TYPE__ size_t;
#endif
#if !defined(_WCHAR_T_DEFINED) && !defined(__cplusplus)
#define _WCHAR_T_DEFINED
/* C needs this typedef, but in C++ wchar_t is a keyword, hence the __cplusplus test;
   __WCHAR_TYPE__ gives the type the compiler itself uses for L"" literals. */
typedef __WCHAR_TYPE__ wchar_t;
#endif

#define _ZEP_NORETURN __attribute__((__noreturn__))

#endif
