/* json.c - a JSON reader and writer with its own table of unit tests:
 * numbers through strtod and strtol, string escapes with \u and surrogate
 * pairs to UTF-8, error positions, and output through snprintf into a
 * growing buffer. */
#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Parses JSON text into a tree of jval nodes and writes such trees back as compact text, checked
   against a table of cases and a larger generated document. A struct reader carries the position
   and the first error through the read functions, which return NULL on failure after freeing what
   they had built; parse() turns that into a tree or an error with its offset. The writer sends all
   its text through emit(), which grows the buffer as needed. The caller owns the tree and the
   buffer, and the exit status tells whether a check failed. */
enum jtype { J_NULL, J_BOOL, J_NUM, J_STR, J_ARR, J_OBJ };
/* The type decides which fields count; jnew() leaves the others zero, and jfree() depends on that. */
struct jval {
    enum jtype type;
    double num; int boolean;
    char *str; size_t len;              /* strings and object keys */
    /* items and keys run in parallel, with count entries each; keys stays NULL for arrays. */
    struct jval **items; char **keys; size_t count;
};

/* s is the current position, err the first error or NULL, and depth the number of containers now
   open. */
struct reader { const char *s, *start; const char *err; int depth; };

static struct jval *jnew(enum jtype t) { struct jval *v = calloc(1, sizeof *v); v->type = t; return v; }

/* Works for every type, because count is 0 and the pointers are NULL where a type does not use
   them. */
static void jfree(struct jval *v)
{
    if (!v) return;
    for (size_t i = 0; i < v->count; i++) { jfree(v->items[i]); if (v->keys) free(v->keys[i]); }
    free(v->items); free(v->keys); free(v->str); free(v);
}

static void ws(struct reader *r) { while (*r->s == ' ' || *r->s == '\t' || *r->s == '\n' || *r->s == '\r') r->s++; }
/* Keeps the first reason if called again, and returns NULL so that callers can report and return
   in one step. */
static struct jval *fail(struct reader *r, const char *why) { if (!r->err) r->err = why; return NULL; }

/* Each digit is tested first because strtoul would also accept spaces or a sign. The terminating
   zero is no hex digit, so the loop does not run past the end of the text. */
static int hex4(const char *p, unsigned *out)
{
    char tmp[5];
    for (int i = 0; i < 4; i++) { if (!isxdigit((unsigned char)p[i])) return 0; tmp[i] = p[i]; }
    tmp[4] = 0;
    *out = (unsigned)strtoul(tmp, NULL, 16);
    return 1;
}

/* Writes 1 to 4 bytes without a terminator and returns how many. For 0x20AC the third case applies
   and gives E2 82 AC. */
static size_t utf8(unsigned cp, char *o)
{
    if (cp < 0x80) { o[0] = (char)cp; return 1; }
    if (cp < 0x800) { o[0] = (char)(0xC0 | cp >> 6); o[1] = (char)(0x80 | (cp & 63)); return 2; }
    if (cp < 0x10000) { o[0] = (char)(0xE0 | cp >> 12); o[1] = (char)(0x80 | (cp >> 6 & 63)); o[2] = (char)(0x80 | (cp & 63)); return 3; }
    o[0] = (char)(0xF0 | cp >> 18); o[1] = (char)(0x80 | (cp >> 12 & 63));
    o[2] = (char)(0x80 | (cp >> 6 & 63)); o[3] = (char)(0x80 | (cp & 63)); return 4;
}

/* Expects s on the opening quote and leaves it after the closing one. The result belongs to the
   caller and is zero-terminated, but only len gives its true size. */
static char *read_string(struct reader *r, size_t *len)
{
    r->s++;                                 /* opening quote */
    size_t cap = 16, n = 0;
    char *out = malloc(cap);
    for (;;) {
        /* Keeps at least 8 bytes free: one turn adds up to 4, and the terminator needs one more.
           The first 16 bytes are doubled once n reaches 9. */
        if (n + 8 > cap) { cap *= 2; out = realloc(out, cap); }
        unsigned char c = (unsigned char)*r->s;
        if (c == '"') { r->s++; break; }
        if (c == 0) { free(out); fail(r, "unterminated string"); return NULL; }
        if (c < 0x20) { free(out); fail(r, "control character in string"); return NULL; }
        if (c != '\\') { out[n++] = (char)c; r->s++; continue; }
        r->s++;
        /* esc and rep match by index: n is at 5 in esc, and rep[5] is the newline. The end of the
           text is tested separately because strchr would find the zero that ends esc. */
        const char *esc = "\"\\/bfnrt", *rep = "\"\\/\b\f\n\r\t", *p = *r->s ? strchr(esc, *r->s) : NULL;
        if (p) { out[n++] = rep[p - esc]; r->s++; continue; }
        if (*r->s != 'u') { free(out); fail(r, "bad escape"); return NULL; }
        unsigned cp, lo;
        if (!hex4(r->s + 1, &cp)) { free(out); fail(r, "bad \\u escape"); return NULL; }
        /* Skips the u and its four digits. */
        r->s += 5;
        if (cp >= 0xD800 && cp < 0xDC00) {
            /* The tests run left to right and stop at the first mismatch, so they do not read past
               the end of the text, and lo is set before it is compared. */
            if (r->s[0] != '\\' || r->s[1] != 'u' || !hex4(r->s + 2, &lo) || lo < 0xDC00 || lo > 0xDFFF) {
                free(out); fail(r, "lone surrogate"); return NULL;
            }
            r->s += 6;
            /* Each half supplies 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. */
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        } else if (cp >= 0xDC00 && cp < 0xE000) { free(out); fail(r, "lone surrogate"); return NULL; }
        n += utf8(cp, out + n);
    }
    out[n] = 0; *len = n;
    return out;
}

static struct jval *read_value(struct reader *r);

/* Walks the JSON number grammar by hand to find the end, then lets strtod compute the value. */
static struct jval *read_number(struct reader *r)
{
    const char *p = r->s;
    if (*p == '-') p++;
    /* A leading zero stands alone, so "01" is read as 0 and parse() then rejects the 1 as trailing
       text. */
    if (*p == '0') p++;
    else if (isdigit((unsigned char)*p)) while (isdigit((unsigned char)*p)) p++;
    else return fail(r, "bad number");
    if (*p == '.') { p++; if (!isdigit((unsigned char)*p)) return fail(r, "bad fraction"); while (isdigit((unsigned char)*p)) p++; }
    if (*p == 'e' || *p == 'E') {
        p++; if (*p == '+' || *p == '-') p++;
        if (!isdigit((unsigned char)*p)) return fail(r, "bad exponent");
        while (isdigit((unsigned char)*p)) p++;
    }
    char *end;
    /* strtod sets errno on a range error but does not clear it on success, so an old value would
       be mistaken for a new error. */
    errno = 0;
    double d = strtod(r->s, &end);
    /* strtod accepts more than JSON does: in "0x10" the scan stops after the 0, while strtod reads
       on as hexadecimal. */
    if (end != p) return fail(r, "strtod disagrees");
    if (errno == ERANGE) return fail(r, "number out of range");
    /* The position moves only on success, so an error inside a number is reported at its first
       character. */
    r->s = p;
    struct jval *v = jnew(J_NUM); v->num = d;
    return v;
}

/* Takes ownership of item and, for objects, of key; arrays pass NULL as the key. */
static void append(struct jval *v, char *key, struct jval *item)
{
    v->items = realloc(v->items, (v->count + 1) * sizeof *v->items);
    if (v->type == J_OBJ) { v->keys = realloc(v->keys, (v->count + 1) * sizeof *v->keys); v->keys[v->count] = key; }
    v->items[v->count++] = item;
}

static struct jval *read_container(struct reader *r, int obj)
{
    /* 64 nested containers are accepted and the 65th fails. Error returns leave depth raised,
       which does no harm because the whole parse ends with them. */
    if (++r->depth > 64) return fail(r, "too deep");
    struct jval *v = jnew(obj ? J_OBJ : J_ARR);
    char close = obj ? '}' : ']';
    r->s++; ws(r);
    /* The empty container is handled before the loop, which insists on a value. That is why "[1,]"
       fails: after the comma, read_value() meets the bracket. */
    if (*r->s == close) { r->s++; r->depth--; return v; }
    for (;;) {
        char *key = NULL; size_t klen;
        ws(r);
        if (obj) {
            if (*r->s != '"') { jfree(v); return fail(r, "expected key"); }
            if (!(key = read_string(r, &klen))) { jfree(v); return NULL; }
            ws(r);
            if (*r->s != ':') { free(key); jfree(v); return fail(r, "expected ':'"); }
            r->s++;
        }
        struct jval *item = read_value(r);
        /* The key has not been handed to v yet, so it is freed separately; for arrays it is NULL. */
        if (!item) { free(key); jfree(v); return NULL; }
        append(v, key, item);
        ws(r);
        if (*r->s == ',') { r->s++; continue; }
        if (*r->s == close) { r->s++; break; }
        jfree(v); return fail(r, obj ? "expected ',' or '}'" : "expected ',' or ']'");
    }
    r->depth--;
    return v;
}

static struct jval *read_value(struct reader *r)
{
    ws(r);
    switch (*r->s) {
    case '{': return read_container(r, 1);
    case '[': return read_container(r, 0);
    /* On failure str is still NULL, so freeing the node alone is enough. */
    case '"': { struct jval *v = jnew(J_STR); if (!(v->str = read_string(r, &v->len))) { free(v); return NULL; } return v; }
    /* Only the four letters are compared; anything stuck to them is left for the caller to reject.
       A mismatch breaks out to the error at the end. */
    case 't': if (!strncmp(r->s, "true", 4)) { r->s += 4; struct jval *v = jnew(J_BOOL); v->boolean = 1; return v; } break;
    /* The zeroed node already means false. */
    case 'f': if (!strncmp(r->s, "false", 5)) { r->s += 5; return jnew(J_BOOL); } break;
    case 'n': if (!strncmp(r->s, "null", 4)) { r->s += 4; return jnew(J_NULL); } break;
    default: if (*r->s == '-' || isdigit((unsigned char)*r->s)) return read_number(r);
    }
    return fail(r, "unexpected character");
}

/* On success err is NULL. On failure the result is NULL and at is the offset where reading
   stopped. */
static struct jval *parse(const char *text, const char **err, long *at)
{
    struct reader r = { text, text, NULL, 0 };
    struct jval *v = read_value(&r);
    /* Text after a complete value is an error too, so the finished tree is dropped again. */
    if (v) { ws(&r); if (*r.s) { jfree(v); v = NULL; fail(&r, "trailing text"); } }
    *err = r.err; *at = (long)(r.s - text);
    return v;
}

/* ---- writer: snprintf into a buffer that grows on demand ---- */
struct out { char *buf; size_t len, cap; };

/* Appends formatted text and keeps the buffer zero-terminated. Needs len to be less than cap on
   entry, so a buffer must start with at least 1 byte. */
static void emit(struct out *o, const char *fmt, ...)
{
    for (;;) {
        va_list ap;
        /* Started anew on every turn, because vsnprintf uses up the argument list. */
        va_start(ap, fmt);
        int n = vsnprintf(o->buf + o->len, o->cap - o->len, fmt, ap);
        va_end(ap);
        if (n < 0) { puts("vsnprintf failed"); exit(1); }
        /* n does not count the terminator, so the text fits only if n is strictly less than the
           space left. */
        if ((size_t)n < o->cap - o->len) { o->len += (size_t)n; return; }
        /* Leaves enough room for the second try: "null" in an empty 4-byte buffer fails on 4 < 4,
           then cap becomes 12. */
        o->cap = o->cap * 2 + (size_t)n;
        o->buf = realloc(o->buf, o->cap);
    }
}

static void write_string(struct out *o, const char *s, size_t n)
{
    emit(o, "\"");
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)s[i];
        if (c == '"' || c == '\\') emit(o, "\\%c", c);
        else if (c == '\n') emit(o, "\\n");
        else if (c == '\t') emit(o, "\\t");
        else if (c < 0x20) emit(o, "\\u%04x", c);
        else emit(o, "%c", c);
    }
    emit(o, "\"");
}

static void write_value(struct out *o, const struct jval *v)
{
    switch (v->type) {
    case J_NULL: emit(o, "null"); break;
    case J_BOOL: emit(o, "%s", v->boolean ? "true" : "false"); break;
    case J_NUM:
        /* The range is tested before the cast, so the value fits even a 32-bit long. Negative zero
           is written as 0, and larger whole numbers use the other form. */
        if (v->num > -1e9 && v->num < 1e9 && v->num == (double)(long)v->num) emit(o, "%ld", (long)v->num);
        else emit(o, "%.15g", v->num);
        break;
    case J_STR: write_string(o, v->str, v->len); break;
    case J_ARR: case J_OBJ:
        emit(o, v->type == J_ARR ? "[" : "{");
        for (size_t i = 0; i < v->count; i++) {
            if (i) emit(o, ",");
            if (v->type == J_OBJ) { write_string(o, v->keys[i], strlen(v->keys[i])); emit(o, ":"); }
            write_value(o, v->items[i]);
        }
        emit(o, v->type == J_ARR ? "]" : "}");
        break;
    }
}

/* The result points into the tree of v and must not be freed on its own. It is NULL when a step
   finds nothing, and v itself for an empty path. */
static const struct jval *path(const struct jval *v, const char *p)
{
    /* "a.b.2": object keys and array indexes read with strtol */
    char key[64];
    while (v && *p) {
        size_t n = strcspn(p, ".");
        if (n >= sizeof key) return NULL;
        memcpy(key, p, n); key[n] = 0;
        /* Skips the part and its dot: 6 characters for "items.". The last part has no dot, so p
           stops on the terminator. */
        p += n + (p[n] == '.');
        if (v->type == J_ARR) {
            char *end; long i = strtol(key, &end, 10);
            /* Rejects keys with characters left after the number, and tests for negatives before
               the cast to size_t would make them huge. */
            v = (*end || i < 0 || (size_t)i >= v->count) ? NULL : v->items[i];
        } else if (v->type == J_OBJ) {
            const struct jval *found = NULL;
            /* Does not stop at the first match, so the last of several equal keys wins. */
            for (size_t i = 0; i < v->count; i++) if (!strcmp(v->keys[i], key)) found = v->items[i];
            v = found;
        } else return NULL;
    }
    return v;
}

struct tcase { const char *in; const char *out; };   /* out NULL: must fail */

/* The second text is what the writer produces, not a copy of the input: 1e3 is expected back as
   1000, and spaces disappear. */
static const struct tcase cases[] = {
    { "null", "null" }, { " true ", "true" }, { "false", "false" },
    { "0", "0" }, { "-0", "0" }, { "123", "123" }, { "-45", "-45" },
    { "3.25", "3.25" }, { "1e3", "1000" }, { "1E-2", "0.01" }, { "-1.5e+10", "-15000000000" },
    { "0.1", "0.1" }, { "123456789012", "123456789012" }, { "2.5e-300", "2.5e-300" },
    { "1.7976931348623157e308", "1.79769313486232e+308" }, { "6.02214076e23", "6.02214076e+23" },
    { "12345678901234567890", "1.23456789012346e+19" }, { "0.000001", "1e-06" },
    { "[]", "[]" }, { "{}", "{}" }, { "[1,2,3]", "[1,2,3]" }, { " [ 1 , [ 2 , [ ] ] ] ", "[1,[2,[]]]" },
    { "{\"a\":1,\"b\":[true,null]}", "{\"a\":1,\"b\":[true,null]}" },
    { "\"hello\"", "\"hello\"" }, { "\"a\\\"b\\\\c\\/d\"", "\"a\\\"b\\\\c/d\"" },
    { "\"tab\\there\\nline\"", "\"tab\\there\\nline\"" }, { "\"\\b\\f\\r\"", "\"\\u0008\\u000c\\u000d\"" },
    { "\"\\u0041\\u00e9\\u20ac\"", "\"A\xc3\xa9\xe2\x82\xac\"" },
    { "\"\\ud83d\\ude00\"", "\"\xf0\x9f\x98\x80\"" }, { "\"\\u0000x\"", "\"\\u0000x\"" },
    { "01", NULL }, { "1.", NULL }, { ".5", NULL }, { "1e", NULL }, { "+1", NULL }, { "-", NULL },
    { "[1,]", NULL }, { "{\"a\" 1}", NULL }, { "{1:2}", NULL }, { "\"abc", NULL }, { "\"\\x\"", NULL },
    { "\"\\ud800\"", NULL }, { "\"\\udc00\"", NULL }, { "\"\\u12g4\"", NULL }, { "tru", NULL },
    { "[1] 2", NULL }, { "1e400", NULL }, { "\"a\nb\"", NULL }, { "", NULL },
};

int main(void)
{
    int passed = 0, failed = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const char *err; long at;
        struct jval *v = parse(cases[i].in, &err, &at);
        /* With only 4 bytes, even "null" makes emit() grow the buffer. */
        struct out o = { malloc(4), 0, 4 };
        o.buf[0] = 0;
        if (v) write_value(&o, v);
        /* When no output is expected, the case passes only if parsing failed. */
        int ok = cases[i].out ? (v && strcmp(o.buf, cases[i].out) == 0) : v == NULL;
        printf("%-3u %-4s %s -> %s", (unsigned)i, ok ? "ok" : "FAIL", cases[i].in, v ? o.buf : "error");
        if (!v) printf(" (%s at %ld)", err, at);
        putchar('\n');
        ok ? passed++ : failed++;
        jfree(v); free(o.buf);
    }
    /* A larger document: built as text, parsed, queried and written again. */
    struct out doc = { malloc(16), 0, 16 };
    emit(&doc, "{\"items\":[");
    for (int i = 0; i < 200; i++)
        emit(&doc, "%s{\"id\":%d,\"name\":\"item%03d\",\"price\":%.2f,\"tags\":[\"t%d\",\"\\u00%02x\"]}",
             i ? "," : "", i, i, i * 1.25 + 0.005, i % 7, 0x41 + i % 26);
    emit(&doc, "],\"count\":200,\"ratio\":%.15g}", 2.0 / 3.0);
    const char *err; long at;
    struct jval *v = parse(doc.buf, &err, &at);
    if (!v) { printf("document: %s at %ld\n", err, at); return 1; }
    /* The last three find nothing: 200 is one past the last index, "x" is no number, and "nothing"
       is no key. */
    static const char *queries[] = { "count", "ratio", "items.0.name", "items.199.price", "items.57.tags.1",
                                     "items.200", "items.x", "nothing" };
    for (size_t i = 0; i < sizeof queries / sizeof queries[0]; i++) {
        const struct jval *q = path(v, queries[i]);
        struct out o = { malloc(8), 0, 8 };
        o.buf[0] = 0;
        if (q) write_value(&o, q);
        printf("%s = %s\n", queries[i], q ? o.buf : "(none)");
        free(o.buf);
    }
    /* One byte is the smallest start emit() can work with, as it must hold the terminator. */
    struct out once = { malloc(1), 0, 1 }, again = { malloc(1), 0, 1 };
    write_value(&once, v);
    struct jval *w = parse(once.buf, &err, &at);
    if (w) write_value(&again, w);
    int same = w && strcmp(again.buf, once.buf) == 0;
    printf("document %lu bytes, rewritten %lu bytes, again %lu bytes, %s\n", (unsigned long)doc.len,
           (unsigned long)once.len, (unsigned long)again.len, same ? "identical" : "different");
    jfree(w); free(once.buf);
    same ? passed++ : failed++;
    /* snprintf truncation and return values */
    char small[8];
    /* volatile makes the sizes run-time values, so the compiler cannot work from known constants. */
    volatile size_t one = 1, eight = sizeof small;
    /* Returns the full length, 12, although only the 7 characters "abcdef-" and the terminator
       fit. */
    int n = snprintf(small, eight, "%s-%d", "abcdef", 12345);
    printf("snprintf: %d \"%s\"\n", n, small);
    /* There is room for the terminator only: the result is 1 and the string is empty. */
    n = snprintf(small, one, "%d", 7);
    printf("snprintf size 1: %d \"%s\"\n", n, small);
    /* With size 0 nothing is written and NULL is allowed; the result is the length needed, 17 for
       0.666666666666667. */
    n = snprintf(NULL, 0, "%.15g", 2.0 / 3.0);
    printf("snprintf measure: %d\n", n);
    jfree(v); free(doc.buf); free(again.buf);
    printf("%d passed, %d failed\n", passed, failed);
    return failed != 0;
}
