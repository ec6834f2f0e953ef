/* The host's file services: DosOpen's actions and failure codes, share
 * modes, positions, sizes, duplicates, handle states, information and full
 * names, as a table where it fits. */
// zeptest: name=files env=ZEPHOST_DRIVES=D=/tmp stdout=passed,.0.failed
#include <string.h>
#include "harness.h"
#include "zephost.h"

// Runs the host's file calls on real files in the current directory and compares return codes and
// outputs with fixed expectations. The tests are not independent: they pass one file, fs_a.tmp,
// along in the order main calls them. test_open_codes creates it, test_share_modes and
// test_positions open it with actions that fail when it is missing, and test_names deletes it. The
// first table row expects a fresh creation, so fs_a.tmp must not exist at the start.
enum { EXIST = OPEN_ACTION_OPEN_IF_EXISTS, NEWF = OPEN_ACTION_CREATE_IF_NEW,
       REPLACE = OPEN_ACTION_REPLACE_IF_EXISTS, RW = OPEN_ACCESS_READWRITE,
       RO = OPEN_ACCESS_READONLY, NONE = OPEN_SHARE_DENYNONE };

struct open_case {
    const char *name;
    uint32_t flags, mode;
    uint32_t rc;          /* expected code */
    uint32_t action;      /* expected action when rc is 0 */
};

static char long_name[400];

// Rows run from top to bottom and lean on the state left by those above: the first creates
// fs_a.tmp, so the second finds it, the third truncates it and the fourth is refused. Moving a row
// can change what it should expect.
static const struct open_case cases[] = {
    {"fs_a.tmp", NEWF | EXIST, RW | NONE, 0, FILE_CREATED},
    {"fs_a.tmp", NEWF | EXIST, RW | NONE, 0, FILE_EXISTED},
    {"fs_a.tmp", REPLACE, RW | NONE, 0, FILE_TRUNCATED},
    {"fs_a.tmp", NEWF, RW | NONE, ERROR_OPEN_FAILED, 0},          /* exists, fail-if-exists */
    {"fs_missing.tmp", EXIST, RO | NONE, ERROR_OPEN_FAILED, 0},   /* new, fail-if-new */
    {"fs_no_dir/x.tmp", EXIST, RO | NONE, ERROR_PATH_NOT_FOUND, 0},
    {"fs_no_dir/x.tmp", NEWF | EXIST, RW | NONE, ERROR_PATH_NOT_FOUND, 0},
    {".", EXIST, RO | NONE, ERROR_DIRECTORY, 0},
    {".", EXIST, RW | NONE, ERROR_DIRECTORY, 0},
    {long_name, NEWF | EXIST, RW | NONE, ERROR_FILENAME_EXCED_RANGE, 0},
    {"Q:\\nowhere.tmp", EXIST, RO | NONE, ERROR_INVALID_NAME, 0},    /* an unmapped drive */
    {"fs_a.tmp", 0, RO | NONE, ERROR_INVALID_PARAMETER, 0},         /* no action at all */
    {"fs_a.tmp", EXIST, 3 | NONE, ERROR_INVALID_PARAMETER, 0},
    {"fs_a.tmp", EXIST, RO, ERROR_INVALID_PARAMETER, 0},             /* no share mode */
};

static void test_open_codes(void) {
    // Sets 300 of the 400 bytes; the rest stay zero from static storage and end the string.
    memset(long_name, 'n', 300);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        HFILE h = 0;
        uint32_t action = 0;
        uint32_t rc = DosOpen(cases[i].name, &h, &action, 0, FILE_NORMAL, cases[i].flags, cases[i].mode, 0);
        CHECK_EQ(rc, cases[i].rc);
        if (rc == 0) {
            CHECK_EQ(action, cases[i].action);
            DosClose(h);
        }
    }
}

/* Which second open a first one allows: access and sharing both count. */
struct share_case {
    uint32_t first, second;
    int allowed;
};

// An open passes only if neither side denies what the other does. In the fourth row the first open
// denies nothing, but the second denies writing while the first holds read-write access, so it is
// refused. In the sixth the first denies reading, but the second only writes and denies nothing,
// so it is allowed.
static const struct share_case shares[] = {
    {RO | OPEN_SHARE_DENYWRITE, RO | NONE, 1},
    {RO | OPEN_SHARE_DENYWRITE, RW | NONE, 0},
    {RO | OPEN_SHARE_DENYWRITE, RO | OPEN_SHARE_DENYWRITE, 1},
    {RW | NONE, RO | OPEN_SHARE_DENYWRITE, 0},      /* the first one writes */
    {RO | OPEN_SHARE_DENYREAD, RO | NONE, 0},
    {RO | OPEN_SHARE_DENYREAD, OPEN_ACCESS_WRITEONLY | NONE, 1},
    {OPEN_ACCESS_WRITEONLY | NONE, RO | OPEN_SHARE_DENYWRITE, 0},
    {RW | OPEN_SHARE_DENYREADWRITE, RO | NONE, 0},
    {RW | NONE, RW | NONE, 1},
};

static void test_share_modes(void) {
    for (size_t i = 0; i < sizeof shares / sizeof shares[0]; ++i) {
        HFILE a, b;
        uint32_t act;
        CHECK_EQ(DosOpen("fs_a.tmp", &a, &act, 0, 0, EXIST, shares[i].first, 0), 0);
        uint32_t rc = DosOpen("fs_a.tmp", &b, &act, 0, 0, EXIST, shares[i].second, 0);
        CHECK_EQ(rc, shares[i].allowed ? 0 : ERROR_SHARING_VIOLATION);
        if (rc == 0) DosClose(b);
        /* a duplicate keeps the first one's claims until both are closed */
        HFILE d = 0xFFFFFFFFu;
        // d holds 0xFFFFFFFF on entry, which asks for any free handle; test_positions passes 200
        // to name the one it wants.
        CHECK_EQ(DosDupHandle(a, &d), 0);
        DosClose(a);
        rc = DosOpen("fs_a.tmp", &b, &act, 0, 0, EXIST, shares[i].second, 0);
        CHECK_EQ(rc, shares[i].allowed ? 0 : ERROR_SHARING_VIOLATION);
        if (rc == 0) DosClose(b);
        DosClose(d);
        // With no claims left, the same mode must succeed even in the rows marked 0, so the
        // earlier refusals came from sharing and not from the mode itself.
        CHECK_EQ(DosOpen("fs_a.tmp", &b, &act, 0, 0, EXIST, shares[i].second, 0), 0);
        DosClose(b);
    }
}

static void test_positions(void) {
    HFILE h;
    uint32_t act, pos, n;
    CHECK_EQ(DosOpen("fs_a.tmp", &h, &act, 0, 0, REPLACE, RW | NONE, 0), 0);
    CHECK_EQ(DosWrite(h, "0123456789", 10, &n), 0);
    // Ten bytes were written, so three back from the end is 7; twenty back from there would be
    // -13, which is refused.
    CHECK_EQ(DosSetFilePtr(h, -3, FILE_END, &pos), 0);
    CHECK_EQ(pos, 7);
    CHECK_EQ(DosSetFilePtr(h, -20, FILE_CURRENT, &pos), ERROR_NEGATIVE_SEEK);
    CHECK_EQ(DosSetFilePtr(h, 0, FILE_CURRENT, &pos), 0);
    CHECK_EQ(pos, 7);                                /* unchanged by the refusal */
    CHECK_EQ(DosSetFilePtr(h, 0, 5, &pos), ERROR_INVALID_PARAMETER);
    CHECK_EQ(DosSetFileSize(h, 20), 0);
    FILESTATUS3 fs;
    CHECK_EQ(DosQueryFileInfo(h, FIL_STANDARD, &fs, sizeof fs), 0);
    CHECK_EQ(fs.cbFile, 20);
    CHECK_EQ(fs.attrFile & FILE_DIRECTORY, 0);
    CHECK_EQ(DosQueryFileInfo(h, 2, &fs, sizeof fs), ERROR_INVALID_LEVEL);
    CHECK_EQ(DosQueryFileInfo(h, FIL_STANDARD, &fs, 10), ERROR_BUFFER_OVERFLOW);
    uint32_t mode;
    CHECK_EQ(DosQueryFHState(h, &mode), 0);
    // 0x77 keeps bits 0 to 2 and 4 to 6, where the access and share modes lie, so other flags in
    // the state word do not disturb the comparison.
    CHECK_EQ(mode & 0x77, RW | NONE);
    CHECK_EQ(DosResetBuffer(h), 0);
    HFILE t = 200;
    CHECK_EQ(DosDupHandle(h, &t), 0);
    CHECK_EQ(t, 200);
    CHECK_EQ(DosClose(t), 0);
    CHECK_EQ(DosClose(t), ERROR_INVALID_HANDLE);
    t = 0x7FFFFFF0u;
    CHECK_EQ(DosDupHandle(h, &t), ERROR_INVALID_TARGET_HANDLE);
    DosClose(h);
    CHECK_EQ(DosSetFilePtr(h, 0, FILE_BEGIN, &pos), ERROR_INVALID_HANDLE);

    CHECK_EQ(DosOpen("/dev/null", &h, &act, 0, 0, EXIST, RW | NONE, 0), 0);
    CHECK_EQ(DosSetFilePtr(h, 0, FILE_BEGIN, &pos), ERROR_SEEK_ON_DEVICE);
    DosClose(h);
    /* a full disk is a short write */
    CHECK_EQ(DosOpen("/dev/full", &h, &act, 0, 0, EXIST, OPEN_ACCESS_WRITEONLY | NONE, 0), 0);
    CHECK_EQ(DosWrite(h, "abc", 3, &n), 0);
    // The call still returns 0 with nothing written, so a caller has to compare n with the
    // requested count to notice.
    CHECK_EQ(n, 0);
    DosClose(h);
}

static void test_names(void) {
    char full[300];
    CHECK_EQ(DosQueryPathInfo("D:\\x\\..\\fs_b.tmp", FIL_QUERYFULLNAME, full, sizeof full), 0);
    CHECK_STR(full, "D:\\fs_b.tmp");               /* /tmp is drive D here */
    CHECK_EQ(DosQueryPathInfo("/usr/./lib", FIL_QUERYFULLNAME, full, sizeof full), 0);
    CHECK_STR(full, "C:\\usr\\lib");
    CHECK_EQ(DosQueryPathInfo("/usr/lib", FIL_QUERYFULLNAME, full, 5), ERROR_BUFFER_OVERFLOW);
    FILESTATUS3 fs;
    CHECK_EQ(DosQueryPathInfo(".", FIL_STANDARD, &fs, sizeof fs), 0);
    CHECK(fs.attrFile & FILE_DIRECTORY);
    CHECK_EQ(DosQueryPathInfo("fs_missing.tmp", FIL_STANDARD, &fs, sizeof fs), ERROR_FILE_NOT_FOUND);
    CHECK_EQ(DosQueryPathInfo("fs_no_dir/x", FIL_STANDARD, &fs, sizeof fs), ERROR_PATH_NOT_FOUND);
    CHECK_EQ(DosForceDelete("fs_a.tmp"), 0);
    CHECK_EQ(DosForceDelete("fs_a.tmp"), ERROR_FILE_NOT_FOUND);
    CHECK_EQ(DosForceDelete("."), ERROR_ACCESS_DENIED);
    /* read-only attribute at creation */
    HFILE h;
    uint32_t act;
    // The attribute does not stop the creating open itself from being read-write; it counts for
    // the later delete.
    CHECK_EQ(DosOpen("fs_c.tmp", &h, &act, 0, FILE_READONLY, NEWF | REPLACE, RW | NONE, 0), 0);
    DosClose(h);
    CHECK_EQ(DosQueryPathInfo("fs_c.tmp", FIL_STANDARD, &fs, sizeof fs), 0);
    CHECK(fs.attrFile & FILE_READONLY);
    CHECK_EQ(DosForceDelete("fs_c.tmp"), ERROR_ACCESS_DENIED);   /* a read-only file stays */
    // fs still holds what the query returned, so this one bit is the only change handed to
    // DosSetPathInfo.
    fs.attrFile &= ~(uint32_t)FILE_READONLY;
    CHECK_EQ(DosSetPathInfo("fs_c.tmp", FIL_STANDARD, &fs, sizeof fs, 0), 0);
    CHECK_EQ(DosForceDelete("fs_c.tmp"), 0);
}

// Each call adds delta to the handle limit and reports the result, so a delta of 0 just reads it.
// With a limit of 50 the calls would report 50, 40 and 50, leaving the limit as it was.
static void test_limit(void) {
    int32_t delta = 0;
    uint32_t now, later;
    CHECK_EQ(DosSetRelMaxFH(&delta, &now), 0);
    delta = -10;
    CHECK_EQ(DosSetRelMaxFH(&delta, &later), 0);
    CHECK_EQ(later, now - 10);
    delta = 10;
    CHECK_EQ(DosSetRelMaxFH(&delta, &later), 0);
    CHECK_EQ(later, now);
}

int main(void) {
    test_open_codes();
    test_share_modes();
    test_positions();
    test_names();
    test_limit();
    return TEST_DONE();
}
