/* Text-mode translation of streams, byte sequences in and out: reads
 * through buffered and unbuffered streams, with fgetc, fgets and fread,
 * and writes through fputc, fputs and fwrite. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include "harness.h"
#include "io_util.h"

struct text_case {
    const char *disk;   /* bytes in the file */
    int disk_len;
    const char *seen;   /* bytes a text stream delivers */
    int seen_len;
};

static const struct text_case reads[] = {
    {"a\r\n\rb", 5, "a\n\rb", 4},
    {"a\r", 2, "a\r", 2},              /* a lone CR at the very end is delivered */
    {"ab\x1a", 3, "ab", 2},            /* a final Ctrl-Z ends the data */
    {"a\x1a" "b", 3, "a\x1a" "b", 3},  /* one in the middle is data */
    {"\x1a", 1, "", 0},
    {"\r\n\r\n", 4, "\n\n", 2},
    {"x\r\r\ny", 5, "x\r\ny", 4},
    {"\r", 1, "\r", 1},
    {"\r\r", 2, "\r\r", 2},
    {"a\n", 2, "a\n", 2},
    {"", 0, "", 0},
};

/* Read everything from name in text mode by method m (0 fgetc, 1 fgets,
 * 2 fread); unbuffered when nobuf. */
static long read_text(const char *name, int m, int nobuf, char *out, size_t cap) {
    FILE *f = fopen(name, "r");
    if (!f) return -1;
    if (nobuf) setvbuf(f, NULL, _IONBF, 0);
    long n = 0;
    if (m == 0) {
        int c;
        while ((c = fgetc(f)) != EOF && (size_t)n < cap) out[n++] = (char)c;
    } else if (m == 1) {
        char line[64];
        while (fgets(line, sizeof line, f)) {
            /* lines may hold a Ctrl-Z but no zero byte in these cases */
            size_t k = strlen(line);
            memcpy(out + n, line, k);
            n += (long)k;
        }
    } else {
        n = (long)fread(out, 1, cap, f);
    }
    fclose(f);
    return n;
}

static void check_reads(void) {
    for (size_t i = 0; i < sizeof reads / sizeof reads[0]; ++i)
        for (int m = 0; m < 3; ++m)
            for (int nobuf = 0; nobuf < 2; ++nobuf) {
                put_file("text_in.tmp", reads[i].disk, (size_t)reads[i].disk_len);
                char out[64];
                long n = read_text("text_in.tmp", m, nobuf, out, sizeof out);
                if (!same_bytes(out, n, reads[i].seen, reads[i].seen_len)) {
                    char msg[80] = "read case ";
                    th_num((long long)(i * 10 + (size_t)m * 2 + (size_t)nobuf), msg + strlen(msg));
                    th_fail(__FILE__, __LINE__, msg, "");
                } else {
                    th_passed++;
                }
            }
}

struct write_case {
    const char *data;
    int len;
    const char *disk;
    int disk_len;
};

static const struct write_case writes[] = {
    {"a\nb", 3, "a\r\nb", 4},
    {"\n", 1, "\r\n", 2},
    {"a\rb", 3, "a\rb", 3},
    {"\r\n", 2, "\r\r\n", 3},
    {"\n\n", 2, "\r\n\r\n", 4},
    {"xyz", 3, "xyz", 3},
};

static void check_writes(void) {
    for (size_t i = 0; i < sizeof writes / sizeof writes[0]; ++i)
        for (int m = 0; m < 3; ++m)
            for (int nobuf = 0; nobuf < 2; ++nobuf) {
                FILE *f = fopen("text_out.tmp", "w");
                if (nobuf) setvbuf(f, NULL, _IONBF, 0);
                const struct write_case *w = &writes[i];
                if (m == 0) {
                    for (int k = 0; k < w->len; ++k) fputc(w->data[k], f);
                } else if (m == 1) {
                    char s[16];
                    memcpy(s, w->data, (size_t)w->len);
                    s[w->len] = 0;
                    fputs(s, f);
                } else {
                    fwrite(w->data, 1, (size_t)w->len, f);
                }
                CHECK_EQ(fclose(f), 0);
                char disk[32];
                long n = get_file("text_out.tmp", disk, sizeof disk);
                CHECK(same_bytes(disk, n, w->disk, w->disk_len));
            }
}

/* CR LF pairs and held bytes across refills and piece boundaries. */
static void check_boundaries(void) {
    static char big[20000], out[20000];
    const size_t sizes[] = {4095, 4096, 8191, 8192, 12287};
    for (size_t s = 0; s < sizeof sizes / sizeof sizes[0]; ++s) {
        size_t n = sizes[s];
        memset(big, 'a', n);
        memcpy(big + n, "\r\nb\r\n", 5);
        put_file("text_big.tmp", big, n + 5);
        for (int nobuf = 0; nobuf < 2; ++nobuf) {
            long got = read_text("text_big.tmp", 2, nobuf, out, sizeof out);
            CHECK_EQ(got, (long)n + 3);
            CHECK(got == (long)n + 3 && memcmp(out + n, "\nb\n", 3) == 0);
        }
    }
    /* 5000 line feeds become 10000 bytes through the buffered writer */
    memset(big, '\n', 5000);
    FILE *f = fopen("text_big.tmp", "w");
    CHECK_EQ(fwrite(big, 1, 5000, f), 5000);
    CHECK_EQ(fclose(f), 0);
    long got = get_file("text_big.tmp", out, sizeof out);
    CHECK_EQ(got, 10000);
    CHECK(got == 10000 && out[0] == '\r' && out[1] == '\n' && out[9998] == '\r' && out[9999] == '\n');
}

/* ftell counts the bytes on disk; a line read back keeps its position. */
static void check_tell(void) {
    put_file("text_in.tmp", "a\r\nbc\r\n", 7);
    FILE *f = fopen("text_in.tmp", "r");
    CHECK_EQ(fgetc(f), 'a');
    CHECK_EQ(fgetc(f), '\n');
    CHECK_EQ(ftell(f), 3);
    char line[8];
    CHECK(fgets(line, sizeof line, f) != NULL);
    CHECK_STR(line, "bc\n");
    CHECK_EQ(ftell(f), 7);
    CHECK_EQ(fgetc(f), EOF);
    CHECK_EQ(errno, 29);
    CHECK(feof(f));
    fclose(f);
}

/* Positions are bytes on disk whether the lines end in CR LF or in LF
 * alone: ftell, fseek back to it, and a flush while reading. */
static void check_line_end_kinds(void) {
    const char *files[] = {"one\ntwo\r\nthree\nfour\n", "one\r\ntwo\r\nthree\r\nfour\r\n"};
    for (int k = 0; k < 2; ++k) {
        put_file("text_in.tmp", files[k], strlen(files[k]));
        for (int nobuf = 0; nobuf < 2; ++nobuf) {
            FILE *f = fopen("text_in.tmp", "r");
            if (nobuf) setvbuf(f, NULL, _IONBF, 0);
            char line[16];
            fgets(line, sizeof line, f);
            long after_one = ftell(f);
            CHECK_EQ(after_one, k ? 5 : 4);
            fgets(line, sizeof line, f);
            CHECK_STR(line, "two\n");
            CHECK_EQ(fseek(f, after_one, SEEK_SET), 0);
            CHECK(fgets(line, sizeof line, f) != NULL);
            CHECK_STR(line, "two\n");
            CHECK_EQ(fflush(f), 0);                    /* gives back what was read ahead */
            CHECK(fgets(line, sizeof line, f) != NULL);
            CHECK_STR(line, "three\n");
            CHECK_EQ(fseek(f, 0, SEEK_CUR), 0);
            CHECK(fgets(line, sizeof line, f) != NULL);
            CHECK_STR(line, "four\n");
            fclose(f);
        }
    }
}

/* Appending in text mode to a file ending in Ctrl-Z removes it first. */
static void check_append_ctrlz(void) {
    put_file("text_in.tmp", "ab\x1a", 3);
    FILE *f = fopen("text_in.tmp", "r");
    fclose(f);
    char disk[16];
    CHECK_EQ(get_file("text_in.tmp", disk, sizeof disk), 3);   /* reading leaves it */
    f = fopen("text_in.tmp", "a");
    fputs("c\n", f);
    fclose(f);
    long n = get_file("text_in.tmp", disk, sizeof disk);
    CHECK(same_bytes(disk, n, "abc\r\n", 5));
}

int main(void) {
    check_reads();
    check_writes();
    check_boundaries();
    check_tell();
    check_append_ctrlz();
    check_line_end_kinds();
    drop_file("text_in.tmp");
    drop_file("text_out.tmp");
    drop_file("text_big.tmp");
    return TEST_DONE();
}
