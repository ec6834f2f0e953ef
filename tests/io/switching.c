/* The rules for switching a stream between reading and writing, the
 * error state, push-back, and refusals by access, as one table. */
#include <errno.h>
#include <stdio.h>
#include "harness.h"
#include "io_util.h"

/* Operations: g fgetc, p fputc, w fwrite, s fputs, f fflush, k fseek(0,
 * SEEK_CUR), r rewind, e read to the end, u ungetc('z'), c clearerr.  The
 * last operation's result, errno and ferror() are checked. */
struct switch_case {
    const char *mode;
    const char *ops;
    int result;        /* of the last operation */
    int err;           /* errno after it, -1 when not checked */
    int error_state;   /* ferror() after it (0 or 2) */
};

static const struct switch_case cases[] = {
    {"r+", "gp", EOF, 41, 2},      /* writing a stream that is reading */
    {"r+", "gw", 0, 41, 0},        /* fwrite refuses without the error state */
    {"r+", "gs", EOF, 41, 0},      /* so does fputs */
    {"r+", "gkp", 'x', -1, 0},     /* a positioning in between allows it */
    {"r+", "gfp", 'x', -1, 0},     /* so does a flush */
    {"r+", "ep", 'x', -1, 0},      /* and reaching the end */
    {"w+", "pg", EOF, 28, 2},      /* reading a stream that is writing */
    {"w+", "pkg", EOF, 29, 0},     /* at the end after positioning: end of file */
    {"w+", "prg", 'x', -1, 0},
    {"w+", "pfg", EOF, 29, 0},
    {"r", "p", EOF, 40, 2},        /* not open for writing */
    {"w", "g", EOF, 30, 2},        /* not open for reading */
    {"r", "pg", EOF, 8, 2},        /* the error state refuses everything */
    {"r", "pcg", 'a', -1, 0},      /* until clearerr */
    {"r", "prg", 'a', -1, 0},      /* or rewind */
    {"w+", "pu", EOF, 33, 2},      /* pushing back on a stream that is writing */
    {"r", "uug", 'z', -1, 0},
    {"r", "uuu", EOF, 31, 0},      /* a third push-back */
    {"r", "ug", 'z', -1, 0},
    {"r", "guk", 0, -1, 0},        /* positioning drops the push-back... */
    {"r", "gukg", 'b', -1, 0},     /* ...and reading goes on from the file */
    {"a+", "ep", 'x', -1, 0},
    {"r+", "kpkg", 'b', -1, 0},    /* overwrite the first byte, read the second */
};

static int run(FILE *f, char op) {
    switch (op) {
    case 'g': return fgetc(f);
    case 'p': return fputc('x', f);
    case 'w': return (int)fwrite("x", 1, 1, f);
    case 's': return fputs("x", f);
    case 'f': return fflush(f);
    case 'k': return fseek(f, 0, SEEK_CUR);
    case 'r': rewind(f); return 0;
    case 'e': while (fgetc(f) != EOF) {} return 0;
    case 'u': return ungetc('z', f);
    case 'c': clearerr(f); return 0;
    }
    return -99;
}

int main(void) {
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct switch_case *c = &cases[i];
        put_file("switch.tmp", "abc", 3);
        FILE *f = fopen("switch.tmp", c->mode);
        CHECK(f != NULL);
        if (!f) continue;
        int r = 0;
        for (const char *op = c->ops; *op; ++op) {
            errno = 0;
            r = run(f, *op);
        }
        int ok = r == c->result && (c->err < 0 || errno == c->err) && ferror(f) == c->error_state;
        if (!ok) {
            char detail[96] = " case ";
            th_num((long long)i, detail + strlen(detail));
            strcat(detail, " result ");
            th_num(r, detail + strlen(detail));
            strcat(detail, " errno ");
            th_num(errno, detail + strlen(detail));
            th_fail(__FILE__, __LINE__, c->ops, detail);
        } else {
            th_passed++;
        }
        fclose(f);
    }

    /* r+: the byte written over the first one is on disk */
    put_file("switch.tmp", "abc", 3);
    FILE *f = fopen("switch.tmp", "r+");
    CHECK_EQ(fgetc(f), 'a');
    CHECK_EQ(fseek(f, 0, SEEK_SET), 0);
    CHECK_EQ(fputc('X', f), 'X');
    CHECK_EQ(fclose(f), 0);
    char disk[8];
    CHECK(same_bytes(disk, get_file("switch.tmp", disk, sizeof disk), "Xbc", 3));

    /* fgets sizes */
    f = fopen("switch.tmp", "r");
    char buf[4] = "zz";
    CHECK(fgets(buf, 1, f) == buf && buf[0] == 0);
    CHECK(fgets(buf, 0, f) == NULL);
    CHECK_EQ(ferror(f), 2);
    fclose(f);

    /* null and closed streams */
    errno = 0;
    CHECK_EQ(fclose(NULL), EOF);
    CHECK_EQ(errno, 12);
    errno = 0;
    CHECK_EQ(fputc('a', NULL), EOF);
    CHECK_EQ(errno, 12);
    CHECK_EQ(fputs("a", NULL), EOF);
    CHECK_EQ(fwrite("a", 1, 1, NULL), 0);
    CHECK_EQ(fread(buf, 1, 1, NULL), 0);
    CHECK_EQ(fseek(NULL, 0, SEEK_SET), 1);
    CHECK_EQ(ftell(NULL), -1);
    /* a stream just closed (its record not yet reused) */
    FILE *gone = fopen("switch.tmp", "r");
    fclose(gone);
    errno = 0;
    CHECK_EQ(fgetc(gone), EOF);
    CHECK_EQ(errno, 12);
    errno = 0;
    CHECK_EQ(fseek(gone, 0, SEEK_SET), 1);
    CHECK_EQ(errno, 12);
    static char not_a_stream[128];
    CHECK_EQ(fclose((FILE *)not_a_stream), EOF);   /* not in the list: untouched */
    drop_file("switch.tmp");
    return TEST_DONE();
}
