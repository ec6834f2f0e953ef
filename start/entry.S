/* Program entry point.  The dynamic loader leaves the address of its own
 * finaliser in %edx; it is handed to the start-up code, which gives it to
 * the host so that process exit runs the loader's finaliser (and with it
 * the library's detach). */
        .text
        .globl  _start
        .type   _start, @function
_start:
        xorl    %ebp, %ebp
        popl    %esi                /* argc */
        movl    %esp, %ecx          /* argv */
        leal    4(%ecx,%esi,4), %eax /* envp */
        andl    $-16, %esp          /* the four words below keep it aligned at the call */
        pushl   %edx                /* loader finaliser */
        pushl   %eax
        pushl   %ecx
        pushl   %esi
        call    _zep_program_start
        hlt
        .size   _start, .-_start
        .section .note.GNU-stack,"",@progbits
