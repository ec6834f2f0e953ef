/* zephost_console.h - host services: keyboard and video.
 * Included by zephost.h inside its extern "C" block; uses its types.
 *
 * Keyboard handle 0 is the process's standard input and video handle 0 its
 * standard output.  When standard input is a terminal it is put in raw mode
 * for the time a key is awaited and restored afterwards (also when the wait
 * is abandoned by an unwind or the process ends); terminal escape sequences
 * become the host's two-code keys.  Otherwise the bytes of standard input
 * are the keys, so console programs can be driven through a pipe. */
#ifndef ZEPHOST_CONSOLE_H
#define ZEPHOST_CONSOLE_H

typedef struct HostKeyInfo {
    uint8_t character;   /* character code; 0 or 0xE0 for an extended key */
    uint8_t scan;        /* scan code */
    uint8_t status;      /* KEY_STATUS_* */
    uint8_t nls_shift;   /* unused here, 0 */
    uint16_t shift;      /* shift state: 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt */
    uint32_t time;       /* milliseconds of the host clock when the key arrived */
} HostKeyInfo;

typedef struct HostStringInLength {
    uint16_t length;     /* room in the buffer, in characters */
    uint16_t read;       /* characters read (the Enter is not counted) */
} HostStringInLength;

#ifdef __cplusplus
static_assert(sizeof(HostKeyInfo) == 12, "key record");
static_assert(sizeof(HostStringInLength) == 4, "string-input length record");
#endif

enum {
    KEY_STATUS_EXTENDED = 0x02,  /* an extended key (character code 0 or 0xE0) */
    KEY_STATUS_COMPLETE = 0x40,  /* a complete character is in the record */
    IO_WAIT = 0,
    IO_NOWAIT = 1,
    ERROR_HANDLE_EOF = 38        /* the keyboard's input has ended */
};

/* Read a key: with IO_WAIT until one arrives; with IO_NOWAIT the status is
 * 0 when none is waiting.  95 when an asynchronous exception was handled on
 * the waiting thread, ERROR_HANDLE_EOF at the end of the input. */
ZH_API APIRET KbdCharIn(HostKeyInfo *key, uint16_t wait, uint16_t kbd);
/* The next key without taking it; status 0 when none is waiting. */
ZH_API APIRET KbdPeek(HostKeyInfo *key, uint16_t kbd);
/* Read a line with echo and editing (Backspace erases, Enter ends, keys
 * past the room are refused with a bell and dropped, extended keys are
 * ignored).  The text is not terminated; the Enter is not stored. */
ZH_API APIRET KbdStringIn(char *buffer, HostStringInLength *length, uint16_t wait, uint16_t kbd);
/* Write bytes to the screen. */
ZH_API APIRET VioWrtTTY(const char *text, uint16_t length, uint16_t vio);

#endif
