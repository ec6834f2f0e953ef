/* zephost_fsys.h - host services: the file system: directories, names, attributes, time stamps.
 * Included by zephost.h inside its extern "C" block; uses its types.
 *
 * Names are host names (see ZhMapPath): an optional drive letter and colon,
 * "\" or "/" separators, at most 259 characters; the characters
 * < > | " * ? and control characters are refused with ERROR_INVALID_NAME
 * (wild cards are allowed in the last component of a DosFindFirst pattern).
 * Each drive has its own current directory; drive 1 is A. */
#ifndef ZEPHOST_FSYS_H
#define ZEPHOST_FSYS_H

enum {
    ERROR_INVALID_DRIVE = 15,
    ERROR_CURRENT_DIRECTORY = 16,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_NO_MORE_FILES = 18,
    ERROR_DIRECTORY = 267          /* chosen: a directory where a file is needed */
};

enum { ZH_MAX_PATH = 260 };        /* bytes of a host name, terminator included */

/* File attributes. */
enum {
    FILE_NORMAL = 0x00,
    FILE_READONLY = 0x01,
    FILE_HIDDEN = 0x02,
    FILE_SYSTEM = 0x04,
    FILE_VOLUME = 0x08,
    FILE_DIRECTORY = 0x10,
    FILE_ARCHIVED = 0x20
};

/* Information levels of DosQueryPathInfo / DosSetPathInfo. */
enum { FIL_STANDARD = 1, FIL_QUERYFULLNAME = 5 };
enum { DSPI_WRTTHRU = 0x10 };

/* Time stamps: date = day (bits 0-4), month (5-8), years since 1980 (9-15);
 * time = two-second units (0-4), minutes (5-10), hours (11-15); local time.
 * A zero date and time pair given to a set call leaves that stamp alone. */
#ifndef ZEPHOST_FILESTATUS3_DEFINED
#define ZEPHOST_FILESTATUS3_DEFINED
typedef struct FILESTATUS3 {       /* standard level, 24 bytes */
    uint16_t fdateCreation, ftimeCreation;
    uint16_t fdateLastAccess, ftimeLastAccess;
    uint16_t fdateLastWrite, ftimeLastWrite;
    uint32_t cbFile;               /* size in bytes */
    uint32_t cbFileAlloc;          /* bytes allocated on the disk */
    uint32_t attrFile;             /* FILE_* */
} FILESTATUS3;
#ifdef __cplusplus
static_assert(sizeof(FILESTATUS3) == 24, "standard file information");
#endif
#endif

/* Level FIL_STANDARD: a FILESTATUS3.  Level FIL_QUERYFULLNAME: the full host
 * name ("C:\DIR\NAME", the file need not exist) into buf of cb bytes
 * (ERROR_BUFFER_OVERFLOW when it does not fit). */
ZH_API APIRET DosQueryPathInfo(const char *name, uint32_t level, void *buf, uint32_t cb);
/* Level FIL_STANDARD: the last-write and last-access stamps (unless zero)
 * and the read-only attribute. */
ZH_API APIRET DosSetPathInfo(const char *name, uint32_t level, void *buf, uint32_t cb, uint32_t options);
/* The same for an open file (DosQueryFileInfo reads it: zephost_files.h). */
ZH_API APIRET DosSetFileInfo(HFILE h, uint32_t level, void *buf, uint32_t cb);

/* Directories and names.  A read-only file refuses DosDelete (5), an open
 * file refuses DosDelete and DosMove (32); DosMove never replaces an
 * existing name (5) and refuses a move to another drive (17). */
ZH_API APIRET DosCreateDir(const char *name, void *extended_attributes);
ZH_API APIRET DosDeleteDir(const char *name);
ZH_API APIRET DosDelete(const char *name);
ZH_API APIRET DosForceDelete(const char *name);
ZH_API APIRET DosMove(const char *old_name, const char *new_name);

/* Drives and current directories.  *logical_map has bit n set for each
 * mapped drive n + 1.  DosQueryCurrentDir (disk 0: the current one) writes
 * the directory without drive or leading "\"; when *cb is too small it
 * answers ERROR_BUFFER_OVERFLOW with the bytes needed in *cb. */
ZH_API APIRET DosQueryCurrentDisk(uint32_t *disk, uint32_t *logical_map);
ZH_API APIRET DosSetDefaultDisk(uint32_t disk);
ZH_API APIRET DosQueryCurrentDir(uint32_t disk, char *buf, uint32_t *cb);
ZH_API APIRET DosSetCurrentDir(const char *name);

/* Searching a name along a path: with SEARCH_ENVIRONMENT, path names an
 * environment variable holding the path.  Elements are separated by ";"
 * (":" too inside an element that has no drive letter, as Linux writes
 * PATH).  The full host name of the first match goes to buf. */
enum { SEARCH_PATH = 0x00, SEARCH_IGNORENETERRS = 0x01, SEARCH_CUR_DIRECTORY = 0x02, SEARCH_ENVIRONMENT = 0x04 };
ZH_API APIRET DosSearchPath(uint32_t control, const char *path, const char *name, char *buf, uint32_t cb);

/* Directory searches.  A pattern's last component may hold * and ?
 * (matched without regard to case); attributes FILE_DIRECTORY (directories
 * too) select what beyond normal files is returned.  HDIR_SYSTEM is the
 * process's own handle, reused by each search; HDIR_CREATE makes a new one.
 * Nothing found: ERROR_NO_MORE_FILES. */
typedef uint32_t HDIR;
enum { HDIR_SYSTEM = 1 };
#define HDIR_CREATE ((HDIR)0xFFFFFFFFu)
typedef struct FILEFINDBUF3 {
    uint32_t oNextEntryOffset;     /* 0 in the last entry */
    uint16_t fdateCreation, ftimeCreation;
    uint16_t fdateLastAccess, ftimeLastAccess;
    uint16_t fdateLastWrite, ftimeLastWrite;
    uint32_t cbFile;
    uint32_t cbFileAlloc;
    uint32_t attrFile;
    uint8_t cchName;
    char achName[256];
} FILEFINDBUF3;
#ifdef __cplusplus
static_assert(sizeof(FILEFINDBUF3) == 288, "find record");
#endif
ZH_API APIRET DosFindFirst(const char *pattern, HDIR *hdir, uint32_t attributes, void *buf, uint32_t cb,
                           uint32_t *count, uint32_t level);
ZH_API APIRET DosFindNext(HDIR hdir, void *buf, uint32_t cb, uint32_t *count);
ZH_API APIRET DosFindClose(HDIR hdir);

#endif
