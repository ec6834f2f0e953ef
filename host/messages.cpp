// The message service: DosGetMessage over the library's message files.
//
// A message file (docs/messages.md) is a 16-byte header, an index of
// (number, offset, length) entries in ascending number order and the texts.
// A plain file name is searched for in the current directory, then in each
// directory of DPATH, then in the library's data directory (ZEPHOST_MSGDIR
// when set, else zh::data_dir()); a name with a drive or a directory is
// used as it stands.  Every fetch reads the file afresh with pread, so the
// service keeps no state, takes no lock and allocates nothing: it is safe
// on any thread and inside an exception report.
#include "host_internal.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'Z', 'M', 'S', 'G'};
constexpr uint16_t kVersion = 1;
constexpr uint32_t kMaxInserts = 9;

struct FileHeader {
    char magic[4];
    uint16_t version;
    uint16_t reserved;   // 0
    uint32_t count;      // index entries
    uint32_t file_size;  // bytes in the whole file
};
static_assert(sizeof(FileHeader) == 16);

struct IndexEntry {
    uint32_t number;
    uint32_t offset;  // from the start of the file
    uint32_t length;  // bytes of text, no terminator
};
static_assert(sizeof(IndexEntry) == 12);

// An open message file; closes its descriptor when it goes out of scope.
struct MsgFile {
    int fd = -1;
    uint64_t size = 0;
    ~MsgFile() {
        if (fd >= 0) close(fd);
    }
};

// Read exactly cb bytes at off; false on an error or a short read.
bool read_at(int fd, void *buf, size_t cb, uint64_t off) {
    auto *p = static_cast<char *>(buf);
    while (cb > 0) {
        ssize_t n = pread(fd, p, cb, off_t(off));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        cb -= size_t(n);
        off += uint64_t(n);
    }
    return true;
}

// Open one candidate host name.  Returns 0 (opened), 2 (nothing usable
// there: go on searching) or 318 (a file that cannot be read).
APIRET open_candidate(const char *host_name, MsgFile &f) {
    char path[PATH_MAX];
    if (ZhMapPath(host_name, path, sizeof path) != NO_ERROR) return ERROR_FILE_NOT_FOUND;
    // O_NONBLOCK: a FIFO of that name must not hang the caller.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return ERROR_FILE_NOT_FOUND;
        return ERROR_MR_UN_ACC_MSGF;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return ERROR_MR_UN_ACC_MSGF;
    }
    if (!S_ISREG(st.st_mode)) {  // a directory or device of that name is no message file
        close(fd);
        return ERROR_FILE_NOT_FOUND;
    }
    f.fd = fd;
    f.size = uint64_t(st.st_size);
    return NO_ERROR;
}

bool has_directory(const char *name) {
    return strchr(name, '/') || strchr(name, '\\') || strchr(name, ':');
}

// Try dir + name; dir is a host name (drive letters and "\" allowed).
APIRET open_in(const char *dir, size_t dir_len, const char *name, MsgFile &f) {
    char joined[PATH_MAX];
    size_t name_len = strlen(name);
    if (dir_len == 0 || dir_len + 1 + name_len + 1 > sizeof joined) return ERROR_FILE_NOT_FOUND;
    memcpy(joined, dir, dir_len);
    size_t n = dir_len;
    char last = dir[dir_len - 1];
    if (last != '/' && last != '\\' && last != ':') joined[n++] = '/';
    memcpy(joined + n, name, name_len + 1);
    return open_candidate(joined, f);
}

// Search for the file; 0, 2 or 318 as open_candidate.
APIRET find_file(const char *name, MsgFile &f) {
    if (has_directory(name)) return open_candidate(name, f);
    APIRET rc = open_candidate(name, f);  // current directory
    if (rc != ERROR_FILE_NOT_FOUND) return rc;
    for (const char *s = getenv("DPATH"); s && *s;) {
        const char *end = strchr(s, ';');
        size_t len = end ? size_t(end - s) : strlen(s);
        rc = open_in(s, len, name, f);
        if (rc != ERROR_FILE_NOT_FOUND) return rc;
        s = end ? end + 1 : nullptr;
    }
    const char *data = getenv("ZEPHOST_MSGDIR");
    if (!data) data = zh::data_dir();
    return open_in(data, strlen(data), name, f);
}

// Validate the header and the whole index and find msg_number in it.
// Returns 0 with *found set, 317, 318 or 319.
APIRET find_entry(const MsgFile &f, uint32_t msg_number, IndexEntry *found) {
    FileHeader h;
    if (f.size < sizeof h || !read_at(f.fd, &h, sizeof h, 0)) return ERROR_MR_UN_ACC_MSGF;
    if (memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.reserved != 0)
        return ERROR_MR_INV_MSGF_FORMAT;
    if (h.file_size > f.size) return ERROR_MR_UN_ACC_MSGF;  // truncated
    if (h.file_size < f.size) return ERROR_MR_INV_MSGF_FORMAT;
    if (h.count > (h.file_size - sizeof h) / sizeof(IndexEntry)) return ERROR_MR_INV_MSGF_FORMAT;
    const uint32_t texts = uint32_t(sizeof h + uint64_t(h.count) * sizeof(IndexEntry));
    IndexEntry chunk[64];
    bool have = false, first = true;
    uint32_t previous = 0;
    for (uint32_t done = 0; done < h.count;) {
        uint32_t n = h.count - done < 64 ? h.count - done : 64;
        if (!read_at(f.fd, chunk, n * sizeof(IndexEntry), sizeof h + uint64_t(done) * sizeof(IndexEntry)))
            return ERROR_MR_UN_ACC_MSGF;
        for (uint32_t i = 0; i < n; ++i) {
            const IndexEntry &e = chunk[i];
            if (!first && e.number <= previous) return ERROR_MR_INV_MSGF_FORMAT;
            if (e.offset < texts || e.offset > h.file_size || e.length > h.file_size - e.offset)
                return ERROR_MR_INV_MSGF_FORMAT;
            if (e.number == msg_number) {
                *found = e;
                have = true;
            }
            previous = e.number;
            first = false;
        }
        done += n;
    }
    return have ? NO_ERROR : ERROR_MR_MID_NOT_FOUND;
}

// Output with a fixed capacity that remembers whether anything was cut.
struct Output {
    char *buf;
    uint32_t cap;
    uint32_t len = 0;
    bool cut = false;
    void put(const char *s, size_t n) {
        size_t room = cap - len;
        if (n > room) {
            n = room;
            cut = true;
        }
        if (n) memcpy(buf + len, s, n);
        len += uint32_t(n);
    }
};

// Copy the entry's text to out with %1..%9 replaced by the inserts.  A
// "%n" whose n is above count stays as it is.  Returns 0 or 318.
APIRET expand(const MsgFile &f, const IndexEntry &e, const char *const *inserts, uint32_t count,
              Output &out) {
    char chunk[512];
    bool percent = false;  // the previous byte was a '%' not yet written
    for (uint32_t done = 0; done < e.length && !out.cut;) {
        uint32_t n = e.length - done < sizeof chunk ? e.length - done : uint32_t(sizeof chunk);
        if (!read_at(f.fd, chunk, n, uint64_t(e.offset) + done)) return ERROR_MR_UN_ACC_MSGF;
        uint32_t plain = 0;  // start of the bytes not yet written
        for (uint32_t i = 0; i < n; ++i) {
            char c = chunk[i];
            if (percent) {
                percent = false;
                uint32_t k = uint32_t(c - '0');
                if (c >= '1' && c <= '9' && k <= count) {
                    const char *s = inserts[k - 1] ? inserts[k - 1] : "";
                    out.put(s, strlen(s));
                    plain = i + 1;
                    continue;
                }
                out.put("%", 1);
            }
            if (c == '%') {
                out.put(chunk + plain, i - plain);
                percent = true;
                plain = i + 1;
            }
        }
        out.put(chunk + plain, n - plain);
        done += n;
    }
    if (percent) out.put("%", 1);
    return NO_ERROR;
}

}  // namespace

extern "C" {

/* DosGetMessage */
APIRET DosGetMessage(const char *const *inserts, uint32_t count, char *buf, uint32_t cb_buf,
                     uint32_t msg_number, const char *msg_file, uint32_t *cb_msg) {
    if (!cb_msg) return ERROR_INVALID_PARAMETER;
    *cb_msg = 0;
    if (!msg_file || !*msg_file || (!buf && cb_buf) || (count && !inserts)) return ERROR_INVALID_PARAMETER;
    if (count > kMaxInserts) return ERROR_MR_INV_IVCOUNT;
    MsgFile f;
    APIRET rc = find_file(msg_file, f);
    if (rc != NO_ERROR) return rc;
    IndexEntry e;
    rc = find_entry(f, msg_number, &e);
    if (rc != NO_ERROR) return rc;
    Output out{buf, cb_buf};
    rc = expand(f, e, inserts, count, out);
    if (rc != NO_ERROR) return rc;
    *cb_msg = out.len;
    return out.cut ? ERROR_MR_MSG_TOO_LONG : NO_ERROR;
}

}  // extern "C"
