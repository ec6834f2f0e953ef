/* What start-up leaves resident, read from /proc/self/smaps (through the
 * host's file services, whose code is resident in any case) before the
 * program does anything else:
 * - the tiled heap's initial block: its record and first free block only,
 *   not the whole 64 KiB (the host gives zero-filled memory, so start-up
 *   must not fill it again);
 * - the library's text: the code every program runs lies together, so at
 *   most a few 64 KiB windows of it are mapped, not most of the text;
 * - the main thread's stack as the thread block names it: page-aligned,
 *   holding this frame, inside the stack mapping, no larger than the
 *   stack limit allows. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"

static char g_smaps[1 << 18];

/* The whole file into g_smaps; its length, or 0. */
static unsigned read_file(const char *name) {
    HFILE h;
    uint32_t action, got, len = 0;
    if (DosOpen(name, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, 0))
        return 0;
    while (len < sizeof g_smaps - 1 && DosRead(h, g_smaps + len, sizeof g_smaps - 1 - len, &got) == 0 && got)
        len += got;
    DosClose(h);
    g_smaps[len] = 0;
    return len;
}

static unsigned long hex(const char **p) {
    unsigned long v = 0;
    for (;; ++*p) {
        char c = **p;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return v;
        v = v * 16 + (unsigned long)d;
    }
}

static unsigned long number(const char *p) {
    while (*p == ' ') ++p;
    unsigned long v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (unsigned long)(*p++ - '0');
    return v;
}

struct Mapping {
    unsigned long from, to, rss_kb;
};

/* The mapping that holds addr, or (addr 0) the first whose header line
 * contains both perms and name; 0 when there is none. */
static int find_mapping(unsigned long addr, const char *perms, const char *name, struct Mapping *m) {
    int found = 0;
    for (const char *line = g_smaps; *line;) {
        const char *end = strchr(line, '\n');
        if (!end) end = line + strlen(line);
        const char *p = line;
        unsigned long from = hex(&p);
        if (*p == '-') {  /* a header line: "from-to perms offset dev inode path" */
            ++p;
            unsigned long to = hex(&p);
            if (found) return 1;
            char header[256];
            size_t n = (size_t)(end - line) < sizeof header - 1 ? (size_t)(end - line) : sizeof header - 1;
            memcpy(header, line, n);
            header[n] = 0;
            if (addr ? from <= addr && addr < to : strstr(header, perms) && strstr(header, name)) {
                found = 1;
                m->from = from;
                m->to = to;
                m->rss_kb = 0;
            }
        } else if (found && strncmp(line, "Rss:", 4) == 0) {
            m->rss_kb = number(line + 4);
        }
        line = *end ? end + 1 : end;
    }
    return found;
}

/* The soft stack limit in bytes from /proc/self/limits; 0 when unlimited
 * or unknown. */
static unsigned long long stack_rlimit(void) {
    if (!read_file("/proc/self/limits")) return 0;
    const char *p = strstr(g_smaps, "Max stack size");
    if (!p) return 0;
    p += strlen("Max stack size");
    while (*p == ' ') ++p;
    if (*p < '0' || *p > '9') return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (unsigned long long)(*p++ - '0');
    return v;
}

int main(void) {
    char local;
    Heap_t tiled = 0;
    int have_smaps = read_file("/proc/self/smaps") != 0;
    struct Mapping text = {0}, heap = {0}, stack = {0};
    int text_found = have_smaps && find_mapping(0, "r-xp", "libzepcrt.so", &text);
    unsigned long text_kb = (text.to - text.from) / 1024;

    /* The smaps text is kept; now the heap (one small block: its first page only). */
    void *p = _tmalloc(16);
    CHECK(p != 0);
    if (p) tiled = _mheap(p);
    CHECK(tiled != 0);
    if (have_smaps && tiled) {
        CHECK(find_mapping((unsigned long)tiled, 0, 0, &heap));
        /* the mapping is the 64 KiB initial block alone */
        CHECK_EQ(heap.to - heap.from, 65536);
        CHECK(heap.rss_kb <= 8);
    }
    if (have_smaps) {
        CHECK(text_found);
        CHECK(text_kb > 256);          /* a text larger than the windows start-up needs */
        /* start-up, exit and the first calls: two or three windows (up to four
           under load, when the kernel maps fewer pages around a fault); an
           ungrouped text maps seven */
        CHECK(text.rss_kb <= 256);
    }

    HostThreadInfo *tib;
    CHECK_EQ(DosGetInfoBlocks(&tib, 0), 0);
    unsigned long limit = (unsigned long)tib->stack_limit, base = (unsigned long)tib->stack_base;
    CHECK_EQ(limit & 4095, 0);
    CHECK_EQ(base & 4095, 0);
    CHECK(limit < (unsigned long)&local && (unsigned long)&local < base);
    unsigned long long rlimit = stack_rlimit();
    if (rlimit) CHECK(base - limit <= rlimit);
    CHECK(base - limit >= 65536);
    if (read_file("/proc/self/smaps")) {
        CHECK(find_mapping((unsigned long)&local, 0, 0, &stack));
        CHECK(base <= stack.to);   /* the arguments and environment lie above the stack */
        CHECK(stack.to - base < 1024 * 1024);  /* ... and no more than they take */
    }
    free(p);
    return TEST_DONE();
}
