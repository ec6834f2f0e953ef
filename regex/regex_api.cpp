// The public regular-expression functions: each calls the method of the
// current collation object, so that a locale may bring its own engine; and
// the built-in engine's regcomp and regexec methods.
#include "regex/program.h"
#include "runtime/guard.h"

/* _builtin_regcomp */
int _builtin_regcomp(CollateCategory *co, void *preg, const char *pattern, int cflags) {
    return _rx_compile(co, static_cast<regex_t *>(preg), pattern, cflags);
}

/* _builtin_regexec */
int _builtin_regexec(CollateCategory *co, const void *preg, const char *string, size_t nmatch,
                     void *pmatch, int eflags) {
    return _rx_execute(co, static_cast<const regex_t *>(preg), string, nmatch,
                       static_cast<regmatch_t *>(pmatch), eflags);
}

extern "C" {

/* regcomp */
int regcomp(regex_t *preg, const char *pattern, int cflags) {
    CrtGuard guard;
    CollateCategory *co = CurrentCollate;
    if (!co->regcomp) return REG_BADPAT;
    return co->regcomp(co, preg, pattern, cflags);
}

/* regexec */
int regexec(const regex_t *preg, const char *string, size_t nmatch, regmatch_t pmatch[], int eflags) {
    CrtGuard guard;
    CollateCategory *co = CurrentCollate;
    if (!co->regexec) return REG_BADPAT;
    return co->regexec(co, preg, string, nmatch, pmatch, eflags);
}

/* regerror */
size_t regerror(int errcode, const regex_t *preg, char *errbuf, size_t errbuf_size) {
    CrtGuard guard;
    CollateCategory *co = CurrentCollate;
    if (!co->regerror) return 0;
    return co->regerror(co, errcode, preg, errbuf, errbuf_size);
}

/* regfree */
int regfree(regex_t *preg) {
    CrtGuard guard;
    CollateCategory *co = CurrentCollate;
    if (!co->regfree) return 0;
    return co->regfree(co, preg);
}

}  // extern "C"
