/* keys.c - shows the codes of the keys you press until Esc, then edits a
 * line with _cgets.  Run it in a terminal: ./zep run examples/keys.c
 * (or feed it through a pipe: printf 'ab\033[A\033x' | ...). */
#include <conio.h>
#include <stdlib.h>
#include <string.h>

static void show_code(int c)
{
    char num[12];
    _cputs(" ");
    _cputs(_itoa(c, num, 10));
}

int main(void)
{
    _cputs("Press keys (Esc ends). Extended keys show two codes.\r\n");
    for (;;) {
        int c = _getch();
        if (c == -1 || c == 27) break;
        _cputs("key");
        show_code(c);
        if (c == 0 || c == 0xE0) show_code(_getch());
        if (c >= ' ' && c < 0x7F) { _cputs(" '"); _putch(c); _cputs("'"); }
        _cputs("\r\n");
    }

    char line[2 + 40 + 1];
    line[0] = 40;  /* room for 40 characters */
    _cputs("\r\nType a line (Backspace edits, Enter ends): ");
    char *text = _cgets(line);
    if (!text) return 1;
    _cputs("You typed ");
    show_code((unsigned char)line[1]);
    _cputs(" characters: ");
    _cputs(text);
    _cputs("\r\n");
    return 0;
}
