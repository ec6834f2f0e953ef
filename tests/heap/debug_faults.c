/* A damaged heap ends the process (abort, exit code 3) after messages that
 * name the damage, the block's origin, the last good check and the call
 * that found it.  One damage kind per argument. */
// zeptest: name=guard args=guard exit=3 stderr="guard.word.at.0x[0-9a-f]{8}"
// zeptest: name=guard_bytes args=guard exit=3 stderr="first.eight.bytes.of.the.block.are.AAAAAAAAAA00BEDD"
// zeptest: name=guard_origin args=guard exit=3 stderr="Allocated.at.line.12.of.file.origin.c"
// zeptest: name=guard_last_good args=guard exit=3 stderr="last.found.intact.by.the.call.at.line.13.of.file.origin.c"
// zeptest: name=guard_found_by args=guard exit=3 stderr="found.by.the.call.at.line.14.of.file.finder.c"
// zeptest: name=header args=header exit=3 stderr="header.of.the.block.at.0x[0-9a-f]{8}.is.damaged"
// zeptest: name=double_free args=double_free exit=3 stderr="damaged.heap.reference|does.not.point.to.a.block"
// zeptest: name=free_tree args=free_tree exit=3 stderr="free.block|out.of.order"
// zeptest: name=destroyed args=destroyed exit=3 stderr="already.been.destroyed"
// zeptest: name=null_heap args=null_heap exit=3 stderr="null.or.does.not.refer.to.a.heap"
// zeptest: name=wild_pointer args=wild_pointer exit=3 stderr="does.not.point.to.a.block"
// zeptest: name=check_not_skipped args=check env=VRTA_HEAP_SKIP=100 exit=3 stderr="guard.word"
// zeptest: name=qdbg args=qdbg stdout=" 0 failed"
// zeptest: name=qdbg_stored args=qdbg_stored env=VRTAQDBG=1 stdout=" 0 failed"
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

static char arena[8192] __attribute__((aligned(16)));

int main(int argc, char **argv) {
    const char *kind = argc > 1 ? argv[1] : "";
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    char *p = _debug_umalloc(h, 5, "origin.c", 12);
    __uheap_check(h, "origin.c", 13);   /* the last good check */
    if (!strcmp(kind, "guard")) {
        p[5] = 0;
        _debug_umalloc(h, 1, "finder.c", 14);
    } else if (!strcmp(kind, "header")) {
        ((unsigned *)p)[-2] = 0x1230;
        _debug_umalloc(h, 1, "finder.c", 14);
    } else if (!strcmp(kind, "double_free")) {
        _debug_free(p, "finder.c", 14);
        _debug_free(p, "finder.c", 15);
    } else if (!strcmp(kind, "free_tree")) {
        HvFree *root = HV(h)->root.ptr;
        root->left.size = 0x100000;
        root->left.ptr = (HvFree *)arena;
        _debug_umalloc(h, 1, "finder.c", 14);
    } else if (!strcmp(kind, "destroyed")) {
        Heap_t d = _ucreate(arena + 4096, 4096, 1, _HEAP_REGULAR, NULL, NULL);
        _udestroy(d, 1);
        _debug_umalloc(d, 1, "finder.c", 14);
    } else if (!strcmp(kind, "null_heap")) {
        _debug_umalloc(NULL, 1, "finder.c", 14);
    } else if (!strcmp(kind, "wild_pointer")) {
        static char stack_like[64] __attribute__((aligned(16)));
        _debug_free(stack_like + 17, "finder.c", 14);
    } else if (!strcmp(kind, "check")) {
        p[5] = 0;
        _debug_umalloc(h, 1, "finder.c", 14);   /* skipped */
        __uheap_check(h, "finder.c", 15);       /* never skipped */
    } else if (!strcmp(kind, "qdbg_stored")) {
        /* with VRTAQDBG the messages go to the report area, not the handle */
        char *q = _debug_malloc(3, "qdbg.c", 7);
        q[4] = 'x';
        unsigned *area = _qdbg_heap_check();
        CHECK_EQ(area[10], 0);
        CHECK_EQ(area[0], 0x12344321u);
        CHECK(area[12] >= 2);
        CHECK_EQ(area[13], 73);                 /* guard overwritten */
        CHECK_EQ(area[14], 2);                  /* its two inserts */
        CHECK(memcmp((char *)&area[15], "0x", 2) == 0);
        CHECK_EQ(area[13 + 91], 156);
        CHECK(strncmp((char *)&area[13 + 91 + 2], "AAAAAAEF78DDBA", 14) == 0);
        q[4] = (char)0xBE;
        area = _qdbg_heap_check();
        CHECK_EQ(area[10], 1);
        CHECK_EQ(area[12], 0);
        return TEST_DONE();
    } else if (!strcmp(kind, "qdbg")) {
        /* the debugger's check of a good default heap, then of a damaged one */
        unsigned *area = _qdbg_heap_check();
        CHECK(area != NULL);
        CHECK_EQ(area[10], 1);
        CHECK_EQ(area[0], 0);
        char *q = _debug_malloc(3, "qdbg.c", 1);
        q[3] = 'x';
        area = _qdbg_heap_check();
        CHECK_EQ(area[10], 0);
        CHECK_EQ(area[0], 0x12344321u);
        CHECK_EQ(area[1], 0);
        q[3] = (char)0xEF;                      /* repaired */
        area = _qdbg_heap_check();
        CHECK_EQ(area[10], 1);
        _debug_free(q, "qdbg.c", 2);
        return TEST_DONE();
    }
    return 0;
}
