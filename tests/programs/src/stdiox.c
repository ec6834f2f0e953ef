/* stdiox.c - a program that uses ISO C stdio only: text and binary files,
 * update modes with the required fseek between reading and writing, append
 * mode, ungetc, fgets at buffer limits, fread/fwrite counts, feof/ferror,
 * freopen, setbuf, rename, remove, tmpnam, ftell in text mode. */
#include <stdio.h>
#include <string.h>

static int step;
#define SHOW(...) (printf("%3d ", ++step), printf(__VA_ARGS__), putchar('\n'))

static void dump(const char *name)
{
    FILE *f = fopen(name, "rb");
    int c, n = 0;
    printf("    %s:", name);
    if (!f) { puts(" (cannot open)"); return; }
    while ((c = getc(f)) != EOF && n++ < 80) {
        if (c == '\n') printf("\\n"); else if (c == '\r') printf("\\r"); else if (c < 32 || c > 126) printf("\\x%02x", c);
        else putchar(c);
    }
    putchar('\n');
    fclose(f);
}

int main(void)
{
    FILE *f;
    char buf[64];
    int c, v;

    /* Write and read back in binary, checking counts. */
    f = fopen("sx_a.bin", "wb");
    SHOW("fwrite %lu", (unsigned long)fwrite("0123456789", 1, 10, f));
    SHOW("fwrite 3x4 %lu", (unsigned long)fwrite("abcdefghijkl", 4, 3, f));
    c = fputc('\n', f);
    SHOW("fputc %d fputs %d", c, fputs("tail", f) >= 0);
    SHOW("ftell %ld", ftell(f));
    fclose(f);
    dump("sx_a.bin");
    f = fopen("sx_a.bin", "rb");
    SHOW("fread 5x3 %lu", (unsigned long)fread(buf, 5, 3, f));
    size_t got = fread(buf, 4, 10, f);
    SHOW("fread 4x10 %lu feof %d", (unsigned long)got, feof(f) != 0);
    clearerr(f);
    c = feof(f) != 0;
    SHOW("after clearerr feof %d getc %d", c, getc(f));
    fclose(f);

    /* Update mode: read, fseek, write, fseek, read. */
    f = fopen("sx_a.bin", "r+b");
    c = getc(f);
    SHOW("read %c%c", c, getc(f));
    fseek(f, 0, SEEK_CUR);
    c = putc('X', f);
    v = putc('Y', f);
    SHOW("write XY %d %d at %ld", c, v, ftell(f));
    fseek(f, 0, SEEK_CUR);
    c = getc(f);
    SHOW("read on %c ftell %ld", c, ftell(f));
    fseek(f, -3, SEEK_END);
    fread(buf, 1, 3, f);
    SHOW("near end %.3s then %d", buf, getc(f));
    fseek(f, 0, SEEK_END);
    c = fputs("++", f) >= 0;
    SHOW("append by seek %d at %ld", c, ftell(f));
    rewind(f);
    SHOW("after rewind fgets [%s]", fgets(buf, 8, f));
    fclose(f);
    dump("sx_a.bin");

    /* Append mode writes at the end whatever the position. */
    f = fopen("sx_a.bin", "a+b");
    fseek(f, 0, SEEK_SET);
    SHOW("a+ read first %c", getc(f));
    fseek(f, 0, SEEK_SET);
    fputs("END", f);
    SHOW("a+ after write ftell %ld", ftell(f));
    fclose(f);
    dump("sx_a.bin");

    /* "w+" truncates; text mode reading and positions. */
    f = fopen("sx_t.txt", "w+");
    fputs("line one\nline two\n\nline four is longer than the buffer\nno newline", f);
    rewind(f);
    while (fgets(buf, 12, f)) {
        size_t n = strlen(buf);
        printf("    fgets %2lu [%.*s]%s\n", (unsigned long)n, (int)(n && buf[n - 1] == '\n' ? n - 1 : n), buf,
               n && buf[n - 1] == '\n' ? " NL" : "");
    }
    SHOW("feof %d ferror %d", feof(f) != 0, ferror(f) != 0);
    fclose(f);
    f = fopen("sx_t.txt", "r");
    fgets(buf, sizeof buf, f);
    long here = ftell(f);
    fgets(buf, sizeof buf, f);
    SHOW("second line [%.8s]", buf);
    fseek(f, here, SEEK_SET);
    fgets(buf, sizeof buf, f);
    SHOW("again after fseek to ftell [%.8s]", buf);
    fpos_t pos;
    fgetpos(f, &pos);
    c = getc(f);
    fsetpos(f, &pos);
    SHOW("fgetpos/fsetpos %d %d", c, getc(f));
    fclose(f);

    /* ungetc: one character is guaranteed; it is read back first and
     * clears end of file. */
    f = fopen("sx_t.txt", "r");
    c = ungetc('Q', f);
    SHOW("ungetc %d read %c", c, getc(f));
    SHOW("then %c", getc(f));
    while (getc(f) != EOF) {}
    int e1 = feof(f) != 0, u = ungetc('Z', f), e2 = feof(f) != 0, r1 = getc(f);
    SHOW("at eof %d; ungetc %d eof %d; read %c; then %d", e1, u, e2, r1, getc(f));
    SHOW("ungetc EOF %d", ungetc(EOF, f));
    rewind(f);
    ungetc('W', f);
    rewind(f);
    SHOW("rewind drops push-back: first %c", getc(f));
    fclose(f);

    /* Text-mode line feeds round trip through a text stream. */
    f = fopen("sx_t.txt", "w");
    for (int i = 0; i < 5; i++) fprintf(f, "%d\n", i * i);
    fclose(f);
    f = fopen("sx_t.txt", "r");
    int sum = 0;
    while (fscanf(f, "%d", &v) == 1) sum += v;
    SHOW("sum %d feof %d", sum, feof(f) != 0);
    fclose(f);

    /* freopen and setbuf. */
    f = fopen("sx_b.txt", "w");
    setbuf(f, NULL);
    fputs("unbuffered\n", f);
    f = freopen("sx_b.txt", "a", f);
    SHOW("freopen %s", f ? "ok" : "failed");
    fputs("appended\n", f);
    fclose(f);
    f = fopen("sx_b.txt", "r");
    int lines = 0;
    while (fgets(buf, sizeof buf, f)) lines++;
    SHOW("lines %d", lines);
    fclose(f);

    /* rename, remove, tmpnam, reading a missing file. */
    SHOW("rename %d", rename("sx_b.txt", "sx_c.txt"));
    c = fopen("sx_b.txt", "r") == NULL;
    SHOW("old gone %d new there %d", c, (f = fopen("sx_c.txt", "r")) != NULL);
    if (f) fclose(f);
    c = remove("sx_c.txt");
    SHOW("remove %d again %d", c, remove("sx_c.txt") != 0);
    char tn[L_tmpnam];
    SHOW("tmpnam %d", tmpnam(tn) != NULL && strlen(tn) > 0);
    f = fopen(tn, "wb+");
    SHOW("tmpnam file %d", f != NULL);
    if (f) { fputs("t", f); fclose(f); remove(tn); }

    /* Errors: reading a write-only stream, writing a read-only one. */
    f = fopen("sx_a.bin", "rb");
    c = fputc('x', f);
    SHOW("fputc on read-only %d ferror %d", c, ferror(f) != 0);
    fclose(f);
    f = fopen("sx_a.bin", "ab");
    c = getc(f);
    SHOW("getc on write-only %d ferror %d", c, ferror(f) != 0);
    fclose(f);
    SHOW("fopen bad mode %d", fopen("sx_a.bin", "q") == NULL);

    /* Big binary file: positions past a buffer's length. */
    f = fopen("sx_big.bin", "w+b");
    for (long i = 0; i < 100000; i++) putc((int)(i * 7 % 251), f);
    SHOW("big ftell %ld", ftell(f));
    long probes[] = { 0, 4095, 4096, 4097, 8191, 65536, 99999 };
    for (size_t i = 0; i < sizeof probes / sizeof probes[0]; i++) {
        fseek(f, probes[i], SEEK_SET);
        c = getc(f);
        printf("    at %ld: %d (expect %ld), ftell %ld\n", probes[i], c, probes[i] * 7 % 251, ftell(f));
    }
    fseek(f, 50000, SEEK_SET);
    fwrite("MARK", 1, 4, f);
    fseek(f, -4, SEEK_CUR);
    fread(buf, 1, 4, f);
    SHOW("overwrite in middle [%.4s] at %ld", buf, ftell(f));
    fclose(f);
    remove("sx_big.bin");
    remove("sx_a.bin");
    remove("sx_t.txt");
    SHOW("done");
    return 0;
}
