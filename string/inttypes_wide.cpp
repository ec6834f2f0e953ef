// wcstoimax and wcstoumax: intmax_t is long long, so they are the wide
// long long conversions.
#include <inttypes.h>
#include <wchar.h>

extern "C" {

/* wcstoimax */
intmax_t wcstoimax(const wchar_t *s, wchar_t **end, int base) { return wcstoll(s, end, base); }

/* wcstoumax */
uintmax_t wcstoumax(const wchar_t *s, wchar_t **end, int base) { return wcstoull(s, end, base); }

}  // extern "C"
