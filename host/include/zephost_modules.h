/* zephost_modules.h - host services: loadable modules for locale and
 * converter modules (shared objects built with zepcc -shared).
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_MODULES_H
#define ZEPHOST_MODULES_H

/* Return codes of the module services beyond the common ones. */
enum {
    ZH_MODULE_BAD_FORMAT = 11,      /* the file is not a loadable module */
    ZH_MODULE_PROC_NOT_FOUND = 127  /* the module has no entry of that name */
};

/* Load the module that the host name names (drive letters, "\" separators
 * and case folding as for files).  A module already loaded gets the same
 * handle again.  On failure the name of the object that failed goes into
 * fail_name (at most cb_fail bytes with its terminator).  Returns 0,
 * ERROR_FILE_NOT_FOUND, ZH_MODULE_BAD_FORMAT, ERROR_INVALID_NAME,
 * ERROR_FILENAME_EXCED_RANGE or ERROR_NOT_ENOUGH_MEMORY. */
ZH_API APIRET ZhModuleLoad(char *fail_name, uint32_t cb_fail, const char *name, HMODULE *handle);
/* The address of the entry named name (ordinal 0) in a loaded module.
 * Returns 0, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER or
 * ZH_MODULE_PROC_NOT_FOUND. */
ZH_API APIRET ZhModuleProc(HMODULE handle, uint32_t ordinal, const char *name, void **address);
/* Drop one load of the module; the last one unloads it.  Returns 0 or
 * ERROR_INVALID_HANDLE. */
ZH_API APIRET ZhModuleFree(HMODULE handle);

/* The directory of the library's locale modules and converters as the
 * host's system configuration gives it (the "LOCPATH" of a process whose
 * environment names none), or null when there is none. */
ZH_API const char *ZhLocalePath(void);

#endif
