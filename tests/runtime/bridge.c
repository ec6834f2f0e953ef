/* The 16-bit call bridge, the address converters and the profiling hooks. */
#include <errno.h>
#include <stdint.h>
#include "harness.h"

unsigned long _DosFlatToSel(void *flat);
void *_DosSelToFlat(unsigned long sel16);
void __QRTThunkProlog(void);
void __QRT3216(void);
void _ProfileHook32(void);
void _ProfileHook16(void);
void _ProfileHookVAOptlink32(void);
void _ProfileThrow32(void);
void _ProfileUnwind32(void);

/* run_probe(fn): calls fn with known values in every general register and
 * records the registers and the stack pointer as fn leaves them. */
void run_probe(void (*fn)(void));
uint32_t probe_out[7], probe_esp_before, probe_esp_after;
static const uint32_t probe_in[7] = {0x11111111, 0x22222222, 0x33333333, 0x44444444,
                                     0x55555555, 0x66666666, 0x77777777};
void *probe_target;

/* prolog_routine: a routine in the form of one that makes a 16-bit call:
 * the prologue first (depth 4236, 8 argument bytes), the stack pointer
 * reloaded from the prepared word at the end.  It records that word minus
 * the stack pointer after the prologue (4: the slot just above). */
void prolog_routine(void);
uint32_t prolog_delta, prolog_eax;

/* qrt_routine: pushes a bridge frame (save area, one 4-byte argument, the
 * byte count, a 16:16 target, the zero word), calls __QRT3216 and records
 * its result and the stack pointer around the call. */
void qrt_routine(void);
uint32_t qrt_result, qrt_esp_before, qrt_esp_after;

__asm__(
    ".text\n"
    "run_probe:\n"
    "  pushl %ebp\n  pushl %ebx\n  pushl %esi\n  pushl %edi\n"
    "  movl 20(%esp), %eax\n  movl %eax, probe_target\n"
    "  movl probe_in, %eax\n  movl probe_in+4, %ebx\n  movl probe_in+8, %ecx\n"
    "  movl probe_in+12, %edx\n  movl probe_in+16, %esi\n  movl probe_in+20, %edi\n"
    "  movl probe_in+24, %ebp\n"
    "  movl %esp, probe_esp_before\n"
    "  call *probe_target\n"
    "  movl %esp, probe_esp_after\n"
    "  movl %eax, probe_out\n  movl %ebx, probe_out+4\n  movl %ecx, probe_out+8\n"
    "  movl %edx, probe_out+12\n  movl %esi, probe_out+16\n  movl %edi, probe_out+20\n"
    "  movl %ebp, probe_out+24\n"
    "  popl %edi\n  popl %esi\n  popl %ebx\n  popl %ebp\n"
    "  ret\n"
    "prolog_routine:\n"
    "  pushl $8\n  pushl $4236\n  call __QRTThunkProlog\n"
    "  movl %eax, prolog_eax\n"
    "  movl (%esp), %eax\n  subl %esp, %eax\n  movl %eax, prolog_delta\n"
    "  movl prolog_eax, %eax\n"
    "  movl (%esp), %esp\n"
    "  ret\n"
    "qrt_routine:\n"
    "  subl $56, %esp\n  pushl $0x00010002\n  pushl $4\n  pushl $0x000FABCD\n  pushl $0\n"
    "  movl %esp, qrt_esp_before\n"
    "  call __QRT3216\n"
    "  movl %esp, qrt_esp_after\n  movl %eax, qrt_result\n"
    "  addl $72, %esp\n"
    "  ret\n");

static void prologue_and_call_cases(void) {
    run_probe(prolog_routine);
    CHECK_EQ(prolog_delta, 4);
    for (int r = 0; r < 7; ++r) CHECK_EQ(probe_out[r], probe_in[r]);
    CHECK_EQ(probe_esp_after, probe_esp_before);

    run_probe(qrt_routine);
    CHECK_EQ(qrt_result, 1);                 /* no 16-bit service to reach */
    CHECK_EQ(qrt_esp_after, qrt_esp_before);
    for (int r = 1; r < 7; ++r) CHECK_EQ(probe_out[r], probe_in[r]);
    CHECK_EQ(probe_esp_after, probe_esp_before);
}

static void profile_hook_cases(void) {
    static void (*const hooks[])(void) = {_ProfileHook32, _ProfileHook16, _ProfileHookVAOptlink32,
                                          _ProfileThrow32, _ProfileUnwind32};
    for (unsigned h = 0; h < sizeof hooks / sizeof hooks[0]; ++h) {
        run_probe(hooks[h]);
        int same = probe_esp_after == probe_esp_before;
        for (int r = 0; r < 7; ++r) same &= probe_out[r] == probe_in[r];
        CHECK(same);
    }
}

static unsigned long tiled(uint32_t flat) {
    return ((((flat >> 16) << 3) | 7) << 16) | (flat & 0xFFFF);
}

static void address_cases(void) {
    void *block;
    CHECK_EQ(DosAllocMem(&block, 0x20000, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_TILE), 0);
    uint32_t base = (uint32_t)block;
    const uint32_t offsets[] = {0, 0x1234, 0xFFFF, 0x10005, 0x1FFFF};
    for (unsigned i = 0; i < sizeof offsets / sizeof offsets[0]; ++i) {
        uint32_t flat = base + offsets[i];
        unsigned long sel16 = _DosFlatToSel((void *)flat);
        CHECK_EQ(sel16, tiled(flat));
        CHECK_EQ((uint32_t)_DosSelToFlat(sel16), flat);
    }
    /* a 16:16 address reaches the byte the flat pointer names */
    char *p = (char *)block + 0x10005;
    *p = 'x';
    CHECK_EQ(*(char *)_DosSelToFlat(_DosFlatToSel(p)), 'x');
    DosFreeMem(block);

    /* refusals: errno 60 with the host's code, the null address */
    int local;
    errno = 0;
    CHECK_EQ(_DosFlatToSel(&local), 0);      /* the stack lies above 512 MiB */
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, ERROR_INVALID_ADDRESS);
    errno = 0;
    CHECK(_DosSelToFlat(0x00100000) == 0);   /* not a tile selector */
    CHECK_EQ(errno, 60);
    CHECK(_doserrno != 0);
}

int main(void) {
    prologue_and_call_cases();
    profile_hook_cases();
    address_cases();
    return TEST_DONE();
}
