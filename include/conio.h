/* conio.h - keyboard and screen input and output, bypassing the streams. */
#ifndef _CONIO_H
#define _CONIO_H
#include <_zepdefs.h>

_ZEP_BEGIN
int _getch(void);
int _getche(void);
int _kbhit(void);
int _ungetch(int c);
int _putch(int c);
int _cputs(const char *s);
char *_cgets(char *buffer);
int _cprintf(const char *format, ...);
int _cscanf(const char *format, ...);

/* Forms without the console lock, for code that already holds it. */
int __cputs(const char *text, unsigned int length);
int __getche(void);
int __ungetch(int c);

extern int _cputsused, _getcheused, _ungetchused;

#define getch _getch
#define getche _getche
#define kbhit _kbhit
#define ungetch _ungetch
#define putch _putch
#define cputs _cputs
#define cgets _cgets
#define cprintf _cprintf
#define cscanf _cscanf
_ZEP_END
#endif
