/* interp.c - a small statement interpreter: tokenizer, recursive-descent
 * parser to a tree, variables in a chained hash table, numbers read with
 * strtod and printed with printf's %g family.  The script is built in and
 * its output is compared between C libraries. */
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Runs a built-in script in one pass: next() turns the text at src into the single current token
   tk, the expression functions build a tree from tokens, and eval() walks that tree. Statements
   execute while they are parsed, so a run flag is handed down to parse skipped code without
   effects. The parsing functions expect tk to hold their first token and leave it on the first one
   they did not consume, so main() must set src and call next() before the first statement.
   Variables live in a global hash table that assignments write and eval() reads. */
enum tok { T_EOF, T_NUM, T_ID, T_STR, T_OP };
struct token { enum tok kind; char text[64]; double num; };

/* Points just past the text of tk, so the two only make sense as a pair; a loop saves and restores
   both. */
static const char *src;
static struct token tk;
static int line_no = 1;

/* Does not return: it exits with status 1, so callers have no recovery path after it. */
static void fail(const char *msg)
{
    printf("error line %d: %s (at '%s')\n", line_no, msg, tk.text);
    exit(1);
}

static void next(void)
{
    /* The comment branch stops on the newline instead of passing it, so the next turn of the loop
       still counts that line. */
    while (*src && (isspace((unsigned char)*src) || *src == '#')) {
        if (*src == '#') while (*src && *src != '\n') src++;
        else { if (*src == '\n') line_no++; src++; }
    }
    if (!*src) { tk.kind = T_EOF; strcpy(tk.text, "<eof>"); return; }
    /* A dot starts a number only when a digit follows. A minus sign is not part of the token;
       primary() handles it as an operator. */
    if (isdigit((unsigned char)*src) || (*src == '.' && isdigit((unsigned char)src[1]))) {
        char *end;
        /* strtod decides where the number ends, and src moves to that point even when the copy in
           tk.text has to be cut to 63 characters. */
        tk.num = strtod(src, &end);
        size_t n = (size_t)(end - src);
        if (n >= sizeof tk.text) n = sizeof tk.text - 1;
        memcpy(tk.text, src, n); tk.text[n] = 0;
        src = end; tk.kind = T_NUM; return;
    }
    if (isalpha((unsigned char)*src) || *src == '_') {
        size_t n = 0;
        while ((isalnum((unsigned char)*src) || *src == '_') && n < sizeof tk.text - 1) tk.text[n++] = *src++;
        tk.text[n] = 0; tk.kind = T_ID; return;
    }
    if (*src == '"') {
        size_t n = 0; src++;
        /* Only \n is decoded here; any other backslash is kept as an ordinary character. */
        while (*src && *src != '"' && n < sizeof tk.text - 1) {
            if (*src == '\\' && src[1] == 'n') { tk.text[n++] = '\n'; src += 2; }
            else tk.text[n++] = *src++;
        }
        if (*src == '"') src++;
        tk.text[n] = 0; tk.kind = T_STR; return;
    }
    /* These are tried before the single characters, otherwise "<=" would arrive as "<" followed by
       "=". */
    static const char *two[] = { "==", "!=", "<=", ">=", "&&", "||" };
    for (size_t i = 0; i < sizeof two / sizeof two[0]; i++)
        if (strncmp(src, two[i], 2) == 0) { strcpy(tk.text, two[i]); src += 2; tk.kind = T_OP; return; }
    tk.text[0] = *src++; tk.text[1] = 0; tk.kind = T_OP;
}

/* The kind is compared too, so a string token that holds "(" is not taken for the operator. */
static int is_op(const char *s) { return tk.kind == T_OP && strcmp(tk.text, s) == 0; }
static int is_kw(const char *s) { return tk.kind == T_ID && strcmp(tk.text, s) == 0; }
static void expect(const char *s) { if (!is_op(s)) fail("unexpected token"); next(); }

/* ---- variables: chained hash table, grows when the load passes 3/4 ---- */
struct var { char *name; double value; struct var *next; };
/* Bucket heads, NULL until the first lookup. Each name occurs at most once in the table. */
static struct var **table;
static size_t nbuckets, nvars;

/* The width of unsigned long can change which bucket a name lands in, but not the counts main()
   prints. */
static unsigned long hash(const char *s)
{
    unsigned long h = 5381;
    while (*s) h = h * 33u ^ (unsigned char)*s++;
    return h;
}

/* Relinks the existing nodes into the new array instead of copying them, so pointers to a struct
   var stay valid. */
static void grow(void)
{
    size_t nb = nbuckets ? nbuckets * 2 : 4;
    struct var **t = calloc(nb, sizeof *t);
    if (!t) fail("out of memory");
    for (size_t i = 0; i < nbuckets; i++)
        for (struct var *v = table[i], *nx; v; v = nx) {
            /* Saved first, because v->next is overwritten when v joins its new chain. */
            nx = v->next;
            size_t b = hash(v->name) % nb;
            v->next = t[b]; t[b] = v;
        }
    free(table); table = t; nbuckets = nb;
}

/* Returns the variable, or NULL if it is absent and create is 0. A created variable starts at 0. */
static struct var *lookup(const char *name, int create)
{
    /* The table must exist before the modulo below, which would otherwise divide by zero. */
    if (nbuckets == 0) grow();
    for (struct var *v = table[hash(name) % nbuckets]; v; v = v->next)
        if (strcmp(v->name, name) == 0) return v;
    if (!create) return NULL;
    /* Checked before adding: with 4 buckets the third variable still fits (12 > 12 is false),
       while the fourth (16 > 12) doubles the table to 8. */
    if (4 * (nvars + 1) > 3 * nbuckets) grow();
    struct var *v = malloc(sizeof *v);
    v->name = malloc(strlen(name) + 1);
    strcpy(v->name, name);
    v->value = 0;
    /* Computed only now, since grow() may just have changed nbuckets. */
    size_t b = hash(name) % nbuckets;
    v->next = table[b]; table[b] = v; nvars++;
    return v;
}

/* ---- expression tree ---- */
struct node { char op; double num; char name[64]; struct node *a, *b, *c; };

/* calloc leaves the name and unset children zero, which free_tree() and the tests of n->b in
   eval() rely on. */
static struct node *mk(char op, struct node *a, struct node *b)
{
    struct node *n = calloc(1, sizeof *n);
    n->op = op; n->a = a; n->b = b;
    return n;
}

static struct node *expr(void);

static struct node *primary(void)
{
    struct node *n;
    if (tk.kind == T_NUM) { n = mk('n', 0, 0); n->num = tk.num; next(); return n; }
    if (tk.kind == T_ID) {
        n = mk('v', 0, 0);
        /* Both arrays have 64 bytes, so the whole array is copied. It must happen before next()
           replaces tk. */
        memcpy(n->name, tk.text, sizeof n->name);
        next();
        /* Only the parenthesis tells a call from a variable, so the node made as 'v' is turned
           into 'f' here. */
        if (is_op("(")) {        /* built-in function call */
            next(); n->op = 'f'; n->a = expr();
            if (is_op(",")) { next(); n->b = expr(); }
            expect(")");
        }
        return n;
    }
    if (is_op("(")) { next(); n = expr(); expect(")"); return n; }
    /* The operand is a primary, so the sign binds tighter than ^: -2^2 is (-2)^2, which gives 4. */
    if (is_op("-")) { next(); return mk('u', primary(), 0); }
    if (is_op("!")) { next(); return mk('!', primary(), 0); }
    fail("expected a value");
    return NULL;
}

static struct node *power(void)
{
    struct node *n = primary();
    /* Recursing for the right side groups from the right: 2^3^2 is 2^9 = 512. */
    if (is_op("^")) { next(); n = mk('^', n, power()); }
    return n;
}

static struct node *term(void)
{
    struct node *n = power();
    /* The loop groups from the left, so 8/4/2 is 1. The operator is saved because next()
       overwrites tk. */
    while (is_op("*") || is_op("/") || is_op("%")) { char op = tk.text[0]; next(); n = mk(op, n, power()); }
    return n;
}

static struct node *sum(void)
{
    struct node *n = term();
    while (is_op("+") || is_op("-")) { char op = tk.text[0]; next(); n = mk(op, n, term()); }
    return n;
}

/* Node operators are single characters, so the two-character comparisons get letters that eval()
   knows. All six share one level and group from the left. */
static struct node *compare(void)
{
    struct node *n = sum();
    for (;;) {
        char op;
        if (is_op("<")) op = '<'; else if (is_op(">")) op = '>';
        else if (is_op("<=")) op = 'l'; else if (is_op(">=")) op = 'g';
        else if (is_op("==")) op = '='; else if (is_op("!=")) op = 'x';
        else return n;
        next(); n = mk(op, n, sum());
    }
}

static struct node *expr(void)
{
    struct node *n = compare();
    /* && and || share one level here: a || b && c groups as (a || b) && c. */
    while (is_op("&&") || is_op("||")) { char op = tk.text[0]; next(); n = mk(op, n, compare()); }
    return n;
}

static double eval(const struct node *n)
{
    double x, y;
    switch (n->op) {
    case 'n': return n->num;
    case 'v': { struct var *v = lookup(n->name, 0); if (!v) { printf("undefined %s\n", n->name); exit(1); } return v->value; }
    case 'u': return -eval(n->a);
    case '!': return eval(n->a) == 0;
    /* As in C, the right side is not evaluated when the left side already decides the result. */
    case '&': return eval(n->a) != 0 && eval(n->b) != 0;
    case '|': return eval(n->a) != 0 || eval(n->b) != 0;
    case 'f':
        x = eval(n->a);
        if (!strcmp(n->name, "sqrt")) return sqrt(x);
        if (!strcmp(n->name, "floor")) return floor(x);
        if (!strcmp(n->name, "ceil")) return ceil(x);
        if (!strcmp(n->name, "abs")) return fabs(x);
        if (!strcmp(n->name, "exp")) return exp(x);
        if (!strcmp(n->name, "log")) return log(x);
        if (!strcmp(n->name, "sin")) return sin(x);
        if (!strcmp(n->name, "atan")) return atan(x);
        if (!strcmp(n->name, "pow") && n->b) return pow(x, eval(n->b));
        if (!strcmp(n->name, "fmod") && n->b) return fmod(x, eval(n->b));
        printf("unknown function %s\n", n->name); exit(1);
    }
    x = eval(n->a); y = eval(n->b);
    switch (n->op) {
    case '+': return x + y;
    case '-': return x - y;
    case '*': return x * y;
    /* Prints a message and yields 0, so the script carries on; its last line takes this path. */
    case '/': if (y == 0) { printf("division by zero\n"); return 0; } return x / y;
    case '%': return fmod(x, y);
    case '^': return pow(x, y);
    case '<': return x < y;
    case '>': return x > y;
    case 'l': return x <= y;
    case 'g': return x >= y;
    case '=': return x == y;
    case 'x': return x != y;
    }
    return 0;
}

static void free_tree(struct node *n) { if (n) { free_tree(n->a); free_tree(n->b); free(n); } }

/* ---- statements: executed while parsed; blocks are re-parsed per loop turn ---- */
static void statement(int run);

/* With run 0 the statements are still parsed, because that is how the matching brace is found. */
static void block(int run)
{
    expect("{");
    while (!is_op("}")) { if (tk.kind == T_EOF) fail("missing }"); statement(run); }
    next();
}

static void print_stmt(int run)
{
    /* print <fmt-string>, expr ...  or  print expr, ... */
    char fmt[64] = "%g";
    int have_fmt = 0;
    /* A leading string that starts with % becomes the format for every value in the list. It is
       passed to printf with one double, so it must contain exactly one conversion, and one that
       takes a double. */
    if (tk.kind == T_STR && tk.text[0] == '%') { strcpy(fmt, tk.text); have_fmt = 1; next(); if (is_op(",")) next(); }
    for (;;) {
        if (tk.kind == T_STR) { if (run) fputs(tk.text, stdout); next(); }
        else {
            /* The tree is built even when run is 0, to move past the expression. */
            struct node *e = expr();
            if (run) printf(fmt, eval(e));
            free_tree(e);
        }
        if (!is_op(",")) break;
        next();
        if (run) putchar(' ');
    }
    (void)have_fmt;
    if (run) putchar('\n');
}

static void statement(int run)
{
    if (is_kw("print")) { next(); print_stmt(run); expect(";"); return; }
    if (is_kw("if")) {
        next(); struct node *c = expr();
        /* The condition is evaluated only when running, so skipped code cannot stop on an
           undefined variable. */
        int take = run && eval(c) != 0; free_tree(c);
        block(take);
        /* Testing run as well keeps an else branch inside skipped code from executing. */
        if (is_kw("else")) { next(); block(run && !take); }
        return;
    }
    if (is_kw("while")) {
        next();
        /* Here tk is the first token of the condition. All three values must be restored together
           to parse the loop again. */
        const char *loop_src = src; struct token loop_tk = tk; int loop_line = line_no;
        for (int guard = 0; guard < 100000; guard++) {
            struct node *c = expr();
            int take = run && eval(c) != 0; free_tree(c);
            block(take);
            /* The block has just been parsed once more without effect, so tk already stands after
               the closing brace. */
            if (!take) return;
            src = loop_src; tk = loop_tk; line_no = loop_line;
        }
        fail("loop limit");
    }
    if (tk.kind == T_ID) {
        /* Copied before next() replaces the token. */
        char name[64]; strcpy(name, tk.text); next();
        expect("=");
        struct node *e = expr();
        if (run) lookup(name, 1)->value = eval(e);
        free_tree(e);
        expect(";");
        return;
    }
    fail("bad statement");
}

static const char script[] =
    "# numbers and formatting\n"
    "x = 1.5; y = 2.25e3; z = .125;\n"
    "print x, y, z, x*y/z;\n"
    "print \"%.15g\", 0.1+0.2, 1/3, 2/3, 1e21, 1e-5, 123456789012345;\n"
    "print \"%e\", 1/7, 6.02214076e23, 1.602176634e-19;\n"
    "print \"%.3f\", 2.0005, 2.0015, 1234.5678, -0.0005;\n"
    "print \"%10.4g|\", 3.14159265, 0.000123456, 98765.4321;\n"
    "print \"%-12.6e|\", 299792458;\n"
    "print \"%+g\", 5, -5, 0;\n"
    "print \"%#g\", 1, 100, 0.5;\n"
    "# loops: factorials and fibonacci\n"
    "i = 1; f = 1;\n"
    "while i <= 20 { f = f * i; if i % 5 == 0 { print \"%.0f\", i, f; } i = i + 1; }\n"
    "a = 0; b = 1; n = 0;\n"
    "while n < 70 { t = a + b; a = b; b = t; n = n + 1; }\n"
    "print \"%.15g\", a;\n"
    "print \"%.0f\", a;\n"
    "# newton iteration for square roots\n"
    "k = 2;\n"
    "while k <= 10 { r = k; j = 0; while j < 30 { r = (r + k / r) / 2; j = j + 1; }\n"
    "  print \"%.12g\", k, r, sqrt(k), r - sqrt(k) == 0; k = k + 4; }\n"
    "# library functions\n"
    "print \"%.10g\", exp(1), log(10), sin(0.5), atan(1)*4, pow(2, 0.5), fmod(10, 3);\n"
    "print \"%.6g\", floor(-2.5), ceil(-2.5), abs(-7.25), 2^10, 2^-3;\n"
    "# many variables to make the table grow\n"
    "v0 = 0; v1 = 1; v2 = 2; v3 = 3; v4 = 4; v5 = 5; v6 = 6; v7 = 7; v8 = 8; v9 = 9;\n"
    "w0 = v0 + v9; w1 = v1 * v8; w2 = v2 - v7; w3 = v3 / v6; w4 = v4 ^ v5;\n"
    "print w0, w1, w2, w3, w4;\n"
    "# summing a series\n"
    "s = 0; i = 1; while i <= 1000 { s = s + 1 / (i * i); i = i + 1; }\n"
    "print \"%.8f\", s, s * 6, sqrt(s * 6);\n"
    "if 1 < 2 && 2 < 3 { print \"and ok\"; } else { print \"and bad\"; }\n"
    "if !(1 > 2) || 0 { print \"or ok\"; }\n"
    "print 1 / 0;\n";

/* Number tokens read back: the tokenizer must agree with strtod. */
static void check_numbers(void)
{
    /* Several inputs end in text that is not part of the number: for "1e" only 1 character is
       used, for "2.5E-3x" 6. */
    static const char *inputs[] = {
        "0", "00012", "3.", ".5e1", "1e", "1e+", "2.5E-3x", "123456789", "9007199254740993",
        "1.7976931348623157e308", "2.2250738585072014e-308", "0.000001", "42abc", "7e0001",
    };
    for (size_t i = 0; i < sizeof inputs / sizeof inputs[0]; i++) {
        char *end;
        double d = strtod(inputs[i], &end);
        printf("strtod(\"%s\") = %.15g, used %d\n", inputs[i], d, (int)(end - inputs[i]));
    }
}

int main(void)
{
    check_numbers();
    src = script;
    next();
    while (tk.kind != T_EOF) statement(1);
    /* The script assigns 28 names; the table doubles at the 4th, 7th, 13th and 25th, ending at 64
       buckets. */
    printf("%lu variables in %lu buckets\n", (unsigned long)nvars, (unsigned long)nbuckets);
    return 0;
}
