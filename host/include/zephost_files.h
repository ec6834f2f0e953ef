/* zephost_files.h - host services: file handles: open, read, write, position, share modes.
 * Included by zephost.h inside its extern "C" block; uses its types.
 *
 * A file handle is the Linux descriptor number.  Names go through ZhMapPath
 * (drive letters, "\" separators).  Share modes are enforced between every
 * handle of every process that opens a regular file through this service
 * (open-file-description locks on a second descriptor of the same file). */
#ifndef ZEPHOST_FILES_H
#define ZEPHOST_FILES_H

/* ---- more return codes of the file services ---------------------------- */
enum {
    ERROR_SHARING_BUFFER_EXCEEDED = 36,
    ERROR_LOCK_VIOLATION = 33,
    ERROR_DEVICE_IN_USE = 99,
    ERROR_INVALID_TARGET_HANDLE = 114,
    ERROR_INVALID_LEVEL = 124
};
/* ERROR_DIRECTORY, the FILE_* attributes, FILESTATUS3 and the FIL_* levels
 * are the file system's (zephost_fsys.h). */

/* ---- DosOpen ------------------------------------------------------------ */
/* open flags: what to do when the file exists (low nibble) or is new */
enum {
    OPEN_ACTION_FAIL_IF_EXISTS = 0x0000,
    OPEN_ACTION_OPEN_IF_EXISTS = 0x0001,
    OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002,
    OPEN_ACTION_FAIL_IF_NEW = 0x0000,
    OPEN_ACTION_CREATE_IF_NEW = 0x0010
};
/* open mode: access, sharing and flags */
enum {
    OPEN_ACCESS_READONLY = 0x0000,
    OPEN_ACCESS_WRITEONLY = 0x0001,
    OPEN_ACCESS_READWRITE = 0x0002,
    OPEN_SHARE_DENYREADWRITE = 0x0010,
    OPEN_SHARE_DENYWRITE = 0x0020,
    OPEN_SHARE_DENYREAD = 0x0030,
    OPEN_SHARE_DENYNONE = 0x0040,
    OPEN_FLAGS_NOINHERIT = 0x0080,
    OPEN_FLAGS_FAIL_ON_ERROR = 0x2000,
    OPEN_FLAGS_WRITE_THROUGH = 0x4000
};
/* action reported */
enum { FILE_EXISTED = 1, FILE_CREATED = 2, FILE_TRUNCATED = 3 };

/* Open or create name.  Failures: 2 no such file, 3 no such directory on
 * the way, 4 too many handles, 5 access denied, 32 sharing violation,
 * 110 the open action refused (new file with fail-if-new, existing file
 * with fail-if-exists), 112 disk full, 123 invalid name, 206 name too long,
 * 267 the name is a directory, 87 bad flags.  ea must be null. */
ZH_API APIRET DosOpen(const char *name, HFILE *ph, uint32_t *action, uint32_t initial_size,
                      uint32_t attribute, uint32_t open_flags, uint32_t open_mode, void *ea);
ZH_API APIRET DosClose(HFILE h);

/* DosRead and DosWrite move at most cb bytes and report the bytes moved.
 * On a full disk DosWrite answers NO_ERROR with fewer bytes written than
 * asked, possibly none: that short count is the host's disk-full answer. */

/* ---- position, size, buffers ------------------------------------------ */
enum { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
/* Move the position by a signed 32-bit distance; the new position (0 to
 * 2^31-1) in *newpos.  131 for a position before the start, 132 on a device
 * or pipe, 87 for a position past 2^31-1 or a bad method. */
ZH_API APIRET DosSetFilePtr(HFILE h, int32_t distance, uint32_t method, uint32_t *newpos);
/* Set the size (extending with zero bytes); the position is not moved. */
ZH_API APIRET DosSetFileSize(HFILE h, uint32_t size);
/* Write the host's buffers of the handle out (the host keeps none of its
 * own: every DosWrite reaches the system at once); 6 for a bad handle. */
ZH_API APIRET DosResetBuffer(HFILE h);

/* ---- handles ----------------------------------------------------------- */
/* *target 0xFFFFFFFF: a new handle; else make *target a copy of h (closing
 * what it was).  4 too many handles, 6 bad handle, 114 bad target. */
ZH_API APIRET DosDupHandle(HFILE h, HFILE *target);
/* The open mode the handle was opened with (access, sharing, flags). */
ZH_API APIRET DosQueryFHState(HFILE h, uint32_t *mode);
/* Raise (or lower) the process's handle limit by delta; the new limit in
 * *newmax.  The ceiling is the system's, or ZEPHOST_MAX_FH when set. */
ZH_API APIRET DosSetRelMaxFH(int32_t *delta, uint32_t *newmax);

/* ---- information ---------------------------------------------------------- */
/* Level FIL_STANDARD: the FILESTATUS3 of the open file (zephost_fsys.h). */
ZH_API APIRET DosQueryFileInfo(HFILE h, uint32_t level, void *buf, uint32_t cb);
/* DosQueryPathInfo and DosSetPathInfo: zephost_fsys.h. */

/* Deleting and renaming files: zephost_fsys.h. */

#endif
