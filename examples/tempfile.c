/* tempfile.c - temporary files and names.
 *
 *   ./zep run examples/tempfile.c
 *   TMP=/tmp ./zep run examples/tempfile.c
 *   TEMPMEM=on ./zep run examples/tempfile.c     (tmpfile in memory)
 */
#include <stdio.h>
#include <stdlib.h>

int main(void) {
    FILE *f = tmpfile();
    if (!f) {
        perror("tmpfile");
        return 1;
    }
    for (int i = 1; i <= 3; ++i) fprintf(f, "line %d of a temporary file\n", i);
    rewind(f);
    char line[80];
    while (fgets(line, sizeof line, f)) fputs(line, stdout);
    fclose(f);                         /* the file is gone now */

    char name[L_tmpnam];
    printf("tmpnam:   %s\n", tmpnam(name));
    char *other = _tempnam(NULL, "ex");
    printf("_tempnam: %s\n", other ? other : "(none)");
    free(other);
    printf("%d temporary streams were still open\n", _rmtmp());
    return 0;
}
