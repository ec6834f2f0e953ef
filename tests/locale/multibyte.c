/* The built-in character map under the process's lead-byte table: single
 * byte (code page 850), double byte (932), a table set here with the lead
 * range 0x81-0xFE, and no table at all.
 */
// zeptest: name=cp850
// zeptest: name=cp932 env=ZEPHOST_CODEPAGE=932
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include "harness.h"

/* The lead-byte table pointer of the per-process record. */
#define LEAD_TABLE (*(unsigned char **)((char *)_PGLOBAL_PTR + 56))

// The first four names serve both as the state passed to use and as the column in Case.len, so
// their order must match the initializers in kCases. STATES is the column count.
enum { EMPTY, RANGE, NONE, PROCESS, STATES };
// Copy of the table the process started with. main fills it before the first call of use, which
// then points LEAD_TABLE elsewhere.
static unsigned char process_table[16];
// One inclusive first-last pair, then a zero pair that ends the list.
static const unsigned char kRange[16] = {0x81, 0xFE, 0, 0};
static unsigned char table[16];

// NONE clears the pointer itself, while EMPTY installs a table of zeros. The two differ: with an
// empty table each byte is a character, with no table even "A" is invalid. The memset comes first
// so that no range from the previous state survives.
static void use(int state) {
    if (state == NONE) { LEAD_TABLE = 0; return; }
    memset(table, 0, sizeof table);
    if (state == RANGE) memcpy(table, kRange, sizeof kRange);
    if (state == PROCESS) memcpy(table, process_table, sizeof table);
    LEAD_TABLE = table;
}

/* One character: its length under each state (-1 invalid, -2 a lead byte
 * without room for its trail byte; the PROCESS column is for 932, the
 * single-byte run uses the EMPTY column). */
typedef struct { const char *s; size_t n; int len[STATES]; } Case;
// Columns are EMPTY, RANGE, NONE, PROCESS. For example, 0xFD lies within 0x81-0xFE but past 932's
// 0xE0-0xFC, so "\xFD\x41" has length 2 under RANGE and 1 under PROCESS. "\x81" with n 2 pairs a
// lead byte with the terminator, which is invalid and not merely short.
static const Case kCases[] = {
    {"A", 1, {1, 1, -1, 1}},
    {"", 1, {0, 0, 0, 0}},
    {"", 0, {-1, -1, -1, -1}},
    {"A", 0, {-1, -1, -1, -1}},
    {"\x81\x40", 2, {1, 2, -1, 2}},
    {"\x81\x40", 1, {1, -2, -1, -2}},
    {"\x81", 2, {1, -1, -1, -1}},
    {"\x81\x40", 5, {1, 2, -1, 2}},
    {"\xFE\xFE", 2, {1, 2, -1, 1}},
    {"\xFF\x40", 2, {1, 1, -1, 1}},
    {"\x80\x40", 2, {1, 1, -1, 1}},
    {"\x9F\x41", 2, {1, 2, -1, 2}},
    {"\xA0\x41", 2, {1, 2, -1, 1}},
    {"\xE0\x41", 2, {1, 2, -1, 2}},
    {"\xFC\xFC", 2, {1, 2, -1, 2}},
    {"\xFD\x41", 2, {1, 2, -1, 1}},
};

// The state picks the table and the column picks the expected lengths. They differ only when main
// checks the process's own table in the single-byte run.
static void one_character(int state, int column) {
    use(state);
    for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        const Case *k = &kCases[i];
        int len = k->len[column];
        // mblen and mbtowc have no separate result for a character cut short, so -2 folds into -1
        // for them.
        int plain = len < 0 ? -1 : len;
        const unsigned char *u = (const unsigned char *)k->s;
        // A double-byte character is lead * 256 + trail: 0x81 0x40 becomes 0x8140. Length 0
        // expects a zero wide character.
        wchar_t want = len == 1 ? u[0] : len == 2 ? (wchar_t)(u[0] * 256 + u[1]) : 0;
        wchar_t wc = 0x7777;

        errno = 0;
        CHECK_EQ(mblen(k->s, k->n), plain);
        CHECK_EQ(mbtowc(&wc, k->s, k->n), plain);
        if (len >= 0) CHECK_EQ(wc, want);
        // mblen and mbtowc leave errno alone even when they return -1, unlike the restartable pair
        // below.
        CHECK_EQ(errno, 0);

        CHECK_EQ((int)mbrlen(k->s, k->n, 0), len);
        // EILSEQ is expected for -2 as well as for -1.
        CHECK_EQ(errno, len < 0 ? EILSEQ : 0);
        errno = 0;
        // Reset to the marker so that a failing mbrtowc can be shown to leave the destination
        // unwritten.
        wc = 0x7777;
        CHECK_EQ((int)mbrtowc(&wc, k->s, k->n, 0), len);
        CHECK_EQ(errno, len < 0 ? EILSEQ : 0);
        if (len >= 0) CHECK_EQ(wc, want);
        else CHECK_EQ(wc, 0x7777);
    }
    // A null string gives 0 in each state, even with no table installed.
    CHECK_EQ(mblen(0, 1), 0);
    CHECK_EQ(mbtowc(&(wchar_t){0}, 0, 1), 0);
    CHECK_EQ(mbrlen(0, 1, 0), 0);
    CHECK_EQ(mbrtowc(0, 0, 1, 0), 0);
}

/* Without a destination the trail byte is not looked at. */
static void no_destination(void) {
    use(RANGE);
    // The second byte here is the terminator. The same input gives -1 in kCases, where mbtowc has
    // a destination.
    CHECK_EQ(mbtowc(0, "\x81", 2), 2);
    CHECK_EQ(mbtowc(0, "\x81", 1), -1);
    CHECK_EQ(mbrtowc(0, "\x81", 2, 0), 2);
    errno = 0;
    // The length is still checked: one byte is too short for a lead byte even when nothing is
    // stored.
    CHECK_EQ((int)mbrtowc(0, "\x81", 1, 0), -2);
    CHECK_EQ(errno, EILSEQ);
    use(NONE);
    CHECK_EQ(mbtowc(0, "\x81", 2), -1);
}

static void strings(void) {
    wchar_t dst[8];
    // The literal is split because 'b' is a hex digit and would otherwise be taken into the \x40
    // escape.
    const char *text = "a\x81\x40" "b";
    use(RANGE);

    for (int i = 0; i < 8; ++i) dst[i] = 0x7777;
    CHECK_EQ(mbstowcs(dst, "ab", 2), 2);
    // With n 2 both characters fit but no terminator does, so the marker in dst[2] must survive.
    CHECK(dst[0] == 'a' && dst[1] == 'b' && dst[2] == 0x7777);
    CHECK_EQ(mbstowcs(dst, "ab", 3), 2);
    CHECK_EQ(dst[2], 0);
    CHECK_EQ(mbstowcs(dst, text, 8), 3);
    CHECK(dst[0] == 'a' && dst[1] == 0x8140 && dst[2] == 'b' && dst[3] == 0);
    // Without a destination n is ignored, and the whole string is counted: 'a', 0x8140 and 'b'
    // make 3.
    CHECK_EQ(mbstowcs(0, text, 0), 3);
    CHECK_EQ((int)mbstowcs(0, "a\x81", 0), -1);
    CHECK_EQ((int)mbstowcs(dst, "a\x81", 8), -1);
    CHECK_EQ(mbstowcs(dst, 0, 8), 0);
    CHECK_EQ(mbstowcs(dst, "", 0), 0);

    /* the cursor: after the last character converted, or null at the end */
    static const struct { size_t n; size_t result; int rest; } kCursor[] = {
        {0, 0, 0}, {1, 1, 1}, {2, 2, 3}, {3, 3, 4}, {4, 3, -1}, {8, 3, -1},
    };
    for (unsigned i = 0; i < sizeof kCursor / sizeof kCursor[0]; ++i) {
        const char *p = text;
        for (int j = 0; j < 8; ++j) dst[j] = 0x7777;
        // With n 2, 'a' and 0x8140 are stored and the cursor stops at byte 3. With n 3 it stops on
        // the terminator at byte 4; only n 4 or more stores the terminator and sets the cursor to
        // null.
        CHECK_EQ(mbsrtowcs(dst, &p, kCursor[i].n, 0), kCursor[i].result);
        if (kCursor[i].rest < 0) {
            CHECK(p == 0);
            CHECK_EQ(dst[3], 0);
        } else {
            CHECK(p == text + kCursor[i].rest);
            CHECK_EQ(dst[kCursor[i].result], 0x7777);
        }
    }
    const char *p = text;
    CHECK_EQ(mbsrtowcs(0, &p, 0, 0), 3);
    CHECK(p == text);
    const char *bad = "a\x81";
    errno = 0;
    CHECK_EQ((int)mbsrtowcs(dst, &bad, 8, 0), -1);
    CHECK_EQ(errno, EILSEQ);
    // After a failure the cursor is back at the start, although 'a' was convertible. The next call
    // relies on this and uses it again.
    CHECK(bad != 0 && bad[0] == 'a');
    errno = 0;
    CHECK_EQ((int)mbsrtowcs(0, &bad, 0, 0), -1);
    CHECK_EQ(errno, EILSEQ);
    const char *none = 0;
    CHECK_EQ(mbsrtowcs(dst, &none, 8, 0), 0);

    use(EMPTY);
    CHECK_EQ(mbstowcs(dst, "\x81\x40", 8), 2);
    CHECK(dst[0] == 0x81 && dst[1] == 0x40);

    use(NONE);
    CHECK_EQ((int)mbstowcs(0, "a", 0), -1);
    CHECK_EQ(mbstowcs(dst, "", 8), 0);
    p = "a";
    errno = 0;
    CHECK_EQ((int)mbsrtowcs(dst, &p, 8, 0), -1);
    CHECK_EQ(errno, EILSEQ);
}

static void small_functions(void) {
    mbstate_t st = 0;
    CHECK_EQ(mbsinit(0), 1);
    CHECK_EQ(mbsinit(&st), 1);
    st = 5;
    CHECK_EQ(mbsinit(&st), 0);

    CHECK_EQ(wctob(0x41), 0x41);
    CHECK_EQ(wctob(0xFF), 0xFF);
    // Only values up to 0xFF fit in one byte.
    CHECK_EQ(wctob(0x100), -1);
    CHECK_EQ(wctob(WEOF), -1);

    /* the C locale has no character-set table: valid characters are set 0 */
    static const struct { int state; const char *s; int id; } kCsid[] = {
        {RANGE, "A", 0}, {RANGE, "\x81\x40", 0}, {RANGE, "\x81", -1}, {RANGE, "", 0},
        {EMPTY, "\x81", 0}, {NONE, "A", -1}, {NONE, "", 0},
    };
    for (unsigned i = 0; i < sizeof kCsid / sizeof kCsid[0]; ++i) {
        use(kCsid[i].state);
        CHECK_EQ(_csid(kCsid[i].s), kCsid[i].id);
    }
    // Under RANGE, 0x8100 fails for its zero trail byte, 0x81 because a lead byte alone is no
    // character, and 0xFF40 because 0xFF is not a lead byte.
    static const struct { int state; wchar_t wc; int id; } kWcsid[] = {
        {RANGE, 0x41, 0}, {RANGE, 0x8140, 0}, {RANGE, 0x8100, -1}, {RANGE, 0x81, -1},
        {RANGE, 0xFF40, -1}, {RANGE, 0, 0}, {EMPTY, 0x81, 0}, {EMPTY, 0x8140, -1}, {NONE, 0x41, -1},
    };
    for (unsigned i = 0; i < sizeof kWcsid / sizeof kWcsid[0]; ++i) {
        use(kWcsid[i].state);
        CHECK_EQ(_wcsid(kWcsid[i].wc), kWcsid[i].id);
    }
}

int main(void) {
    const char *cp = getenv("ZEPHOST_CODEPAGE");
    int dbcs = cp && strcmp(cp, "932") == 0;
    // The pointer is kept as well as the contents: the contents feed the PROCESS state, and the
    // pointer is put back at the end.
    unsigned char *start_table = LEAD_TABLE;
    CHECK(start_table != 0);
    if (!start_table) return TEST_DONE();
    memcpy(process_table, start_table, sizeof process_table);
    if (dbcs) {
        // Two lead ranges, 0x81-0x9F and 0xE0-0xFC, closed by a zero pair.
        static const unsigned char k932[6] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
        CHECK(memcmp(process_table, k932, sizeof k932) == 0);
    } else {
        CHECK(process_table[0] == 0 && process_table[1] == 0);
    }

    // A single-byte process has no lead ranges, so its own table must behave like the EMPTY
    // column.
    one_character(PROCESS, dbcs ? PROCESS : EMPTY);
    one_character(EMPTY, EMPTY);
    one_character(RANGE, RANGE);
    one_character(NONE, NONE);
    no_destination();
    strings();
    small_functions();

    LEAD_TABLE = start_table;
    return TEST_DONE();
}
