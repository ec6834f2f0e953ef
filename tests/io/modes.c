/* Mode strings and names: _Fmprs's parsed results and errnos as a table,
 * "dd:" names with their options, and the buffers that follow from them. */
// zeptest: name=modes env=DD:INPUT="\"dd_file.tmp\"  ,share(all), blksize(1024)" env=DD:BADSHARE=dd_file.tmp,share(some) env=DD:PLAIN=dd_file.tmp env=DD:EMPTY=" " env=DD:NOCLOSE="\"dd_file.tmp" env=DD:TRAIL=dd_file.tmp,blksize(512), env=DD:MEM=dd_mem,memory(y) stdout=passed,.0.failed
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include "harness.h"
#include "io_util.h"

/* The parsed form of a mode string, as the library lays it out. */
struct mode_spec {
    unsigned char text;
    unsigned char kind;     /* 3 not given, 1 memory */
    unsigned access;        /* 1 r, 2 w, 4 a, 8 + */
    unsigned lrecl;
    unsigned blksize;
    unsigned flags;         /* 1 variable, 2 lrecl defaulted, 4 blksize defaulted, 8 recfm defaulted */
};
int _Fmprs(const char *mode, struct mode_spec *parsed);

struct mode_case {
    const char *mode;
    int err;                /* 0: parsed */
    unsigned char text, kind;
    unsigned access, lrecl, blksize, flags;
};

static const struct mode_case cases[] = {
    {"r", 0, 1, 3, 1, 0, 4096, 0x0E},
    {"w", 0, 1, 3, 2, 0, 4096, 0x0E},
    {"a", 0, 1, 3, 4, 0, 4096, 0x0E},
    {"r+b", 0, 0, 3, 9, 0, 4096, 0x0E},
    {"rb+", 0, 0, 3, 9, 0, 4096, 0x0E},
    {"  w+", 0, 1, 3, 10, 0, 4096, 0x0E},
    {"w, blksize=512", 0, 1, 3, 2, 0, 512, 0x0A},
    {"a lrecl=80,recfm=vb", 0, 1, 3, 4, 80, 4096, 0x05},
    {"a LRECL = 80 , RECFM = F", 0, 1, 3, 4, 80, 4096, 0x04},
    {"r,type=memory", 0, 1, 1, 1, 0, 4096, 0x0E},
    {"w blksize=0", 0, 1, 3, 2, 0, 4096, 0x0E},       /* 0 keeps the default */
    {"w blksize=100 blksize=200", 0, 1, 3, 2, 0, 200, 0x0A},  /* the last counts */
    {"w,lrecl=0", 0, 1, 3, 2, 0, 4096, 0x0C},
    {"w blksize=32760", 0, 1, 3, 2, 0, 32760, 0x0A},
    {"rt", 3},
    {"R", 3},
    {"x", 3},
    {"", 3},
    {"r,,blksize=1", 3},
    {"r,", 3},
    {"r blksize", 3},
    {"r blksize=", 3},
    {"r blksize=x", 3},
    {"r recfm=u", 3},
    {"r type=disk", 3},
    {"r color=red", 3},
    {"rblksize=1", 3},
    {"r++", 3},
    {"w blksize=32761", 49},
    {"w recfm=v blksize=32757", 49},
    {"w recfm=v blksize=32756", 0, 1, 3, 2, 0, 32756, 0x03},
    {"w lrecl=40000", 49},
    {"w blksize=100 lrecl=200", 51},
};

static void check_modes(void) {
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct mode_case *c = &cases[i];
        struct mode_spec s;
        errno = 0;
        int r = _Fmprs(c->mode, &s);
        int ok;
        if (c->err) ok = r == 1 && errno == c->err;
        else ok = r == 0 && s.text == c->text && s.kind == c->kind && s.access == c->access &&
                  s.lrecl == c->lrecl && s.blksize == c->blksize && s.flags == c->flags;
        if (ok) {
            th_passed++;
        } else {
            char detail[64] = " errno ";
            th_num(errno, detail + strlen(detail));
            th_fail(__FILE__, __LINE__, c->mode, detail);
        }
    }
}

/* Mode errors through fopen, and buffers from block sizes. */
static void check_open_modes(void) {
    put_file("dd_file.tmp", "0123456789", 10);
    errno = 0;
    CHECK(fopen("dd_file.tmp", "rt") == NULL);
    CHECK_EQ(errno, 3);
    errno = 0;
    CHECK(fopen("dd_file.tmp", NULL) == NULL);
    CHECK_EQ(errno, 3);
    errno = 0;
    CHECK(fopen("", "r") == NULL);
    CHECK_EQ(errno, 4);
    CHECK(fopen(NULL, "r") == NULL);
    errno = 0;
    CHECK(fopen("dd_missing.tmp", "r") == NULL);
    CHECK_EQ(errno, 10);
    /* a block size is the buffer size: 100 bytes go out in one piece at 100 */
    FILE *f = fopen("dd_file.tmp", "w, blksize=100");
    static char data[150];
    memset(data, 'q', sizeof data);
    fwrite(data, 1, 99, f);
    char disk[200];
    CHECK_EQ(get_file("dd_file.tmp", disk, sizeof disk), 0);
    fwrite(data, 1, 2, f);
    CHECK_EQ(get_file("dd_file.tmp", disk, sizeof disk), 100);
    fclose(f);
    /* a plain name with a comma is that name */
    f = fopen("dd_a,b.tmp", "w");
    CHECK(f != NULL);
    fputs("comma", f);
    fclose(f);
    CHECK(same_bytes(disk, get_file("dd_a,b.tmp", disk, sizeof disk), "comma", 5));
    drop_file("dd_a,b.tmp");
}

static void check_dd_names(void) {
    put_file("dd_file.tmp", "0123456789", 10);
    /* quoted name, share(all) (deny none), blksize(1024) */
    FILE *f = fopen("DD:INPUT", "r+");
    CHECK(f != NULL);
    int other = _sopen("dd_file.tmp", O_RDWR, SH_DENYNO, 0);   /* deny none lets a writer in */
    CHECK(other >= 0);
    if (other >= 0) _close(other);
    if (f) {
        static char data[1100];
        memset(data, 'z', sizeof data);
        fwrite(data, 1, 1023, f);
        char disk[1200];
        CHECK_EQ(get_file("dd_file.tmp", disk, sizeof disk), 10);   /* still buffered */
        fwrite(data, 1, 2, f);
        CHECK_EQ(get_file("dd_file.tmp", disk, sizeof disk), 1024);
        fclose(f);
    }
    f = fopen("DD:PLAIN", "r");
    CHECK(f != NULL);
    if (f) {
        CHECK_EQ(fgetc(f), 'z');
        /* freopen with an empty name opens the dd name again */
        f = freopen("", "rb", f);
        CHECK(f != NULL);
        if (f) fclose(f);
    }
    const char *bad[] = {"DD:BADSHARE", "DD:UNSET", "DD:EMPTY", "DD:NOCLOSE", "DD:TRAIL", "dd:"};
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        errno = 0;
        FILE *b = fopen(bad[i], "r");
        CHECK(b == NULL);
        CHECK_EQ(errno, 4);
        if (b) fclose(b);
    }
    /* memory(y) makes a memory file */
    f = fopen("DD:MEM", "w");
    CHECK(f != NULL);
    if (f) {
        fputs("in memory", f);
        fclose(f);
    }
    f = fopen("dd_mem", "r");                     /* found by its name, not on disk */
    char line[32];
    CHECK(f != NULL && fgets(line, sizeof line, f) != NULL);
    CHECK_STR(line, "in memory");
    if (f) fclose(f);
}

int main(void) {
    check_modes();
    check_open_modes();
    check_dd_names();
    drop_file("dd_file.tmp");
    return TEST_DONE();
}
