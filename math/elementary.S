/* elementary.S - ceil, frexp, modf, fmod, pow, _hypot on the x87 unit.
 *
 * Every routine keeps a frame (EBP) with its first double argument at
 * EBP + 8 and its second at EBP + 16, uses no callee-saved register, and
 * is marked in the crt_code_ranges table with its routine code: a
 * floating-point fault inside it reaches the math error path, which
 * replaces the register stack with the routine's result and returns from
 * the routine.  A waiting instruction inside the routine follows every
 * instruction that may fault, so the fault is taken inside the range. */

        .intel_syntax noprefix

/* ROUTINE name, code: an exported function and its code-range entry. */
.macro ROUTINE name
        .text
        .globl  \name
        .type   \name, @function
        .p2align 4
\name:
.L\name\()_begin:
.endm

.macro END_ROUTINE name, code
.L\name\()_end:
        .size   \name, .-\name
        .pushsection crt_code_ranges, "aw"
        .p2align 2
        .long   .L\name\()_begin, .L\name\()_end, 0xC0000000 + (\code)
        .popsection
.endm

/* ceil: round under the caller's mode, then step up when that went below
 * x.  Any rounding mode gives floor(x) or ceil(x), so no control word is
 * loaded; the caller's mode and flags stay as they were. */
ROUTINE ceil
        push    ebp
        mov     ebp, esp
        fld     qword ptr [ebp + 8]             /* x */
        fld     st(0)
        frndint                                 /* r, x */
        fucomi  st, st(1)
        jae     1f                              /* r >= x (or a NaN): r */
        fld1
        faddp   st(1), st                       /* r + 1 */
        fldz
        fucomip st, st(1)
        jne     1f
        fchs                                    /* x in (-1, 0): -0.0 */
1:      fstp    st(1)
        fwait
        pop     ebp
        ret
END_ROUTINE ceil, 25

/* frexp */
ROUTINE frexp
        push    ebp
        mov     ebp, esp
        sub     esp, 8
        mov     eax, [ebp + 12]
        and     eax, 0x7FFFFFFF
        or      eax, [ebp + 8]
        jz      1f                              /* x = 0: exponent 0, result x */
        fld     qword ptr [ebp + 8]
        fxtract                                 /* s (1 <= |s| < 2), e */
        mov     dword ptr [ebp - 4], 0x3F000000 /* 0.5f */
        fmul    dword ptr [ebp - 4]
        fxch
        fld1
        faddp   st(1), st
        mov     eax, [ebp + 16]
        fistp   dword ptr [eax]                 /* an infinity or NaN faults here */
        fwait
        leave
        ret
1:      mov     eax, [ebp + 16]
        mov     dword ptr [eax], 0
        fld     qword ptr [ebp + 8]
        leave
        ret
END_ROUTINE frexp, 27

/* modf */
ROUTINE modf
        push    ebp
        mov     ebp, esp
        fld     qword ptr [ebp + 8]             /* x */
        fld     st(0)
        frndint                                 /* r, x (current rounding) */
        test    byte ptr [ebp + 15], 0x80
        jnz     2f
        fcom    st(1)                           /* r > x: r - 1 */
        fstsw   ax
        sahf
        jbe     3f
        fld1
        fsubp   st(1), st
        jmp     3f
2:      fcom    st(1)                           /* r < x: r + 1 */
        fstsw   ax
        sahf
        jae     3f
        fld1
        faddp   st(1), st
3:      mov     eax, [ebp + 16]
        fst     qword ptr [eax]
        fsubp   st(1), st                       /* x - r */
        fwait
        pop     ebp
        ret
END_ROUTINE modf, 29

/* fmod */
ROUTINE fmod
        push    ebp
        mov     ebp, esp
        fld     qword ptr [ebp + 16]            /* y */
        fld     qword ptr [ebp + 8]             /* x, y */
1:      fprem
        fstsw   ax                              /* waits: y = 0 faults here */
        test    ah, 4
        jnz     1b
        fstp    st(1)
        pop     ebp
        ret
END_ROUTINE fmod, 24

/* _hypot */
ROUTINE _hypot
        push    ebp
        mov     ebp, esp
        sub     esp, 8
        fld     qword ptr [ebp + 8]
        fmul    st, st(0)
        fld     qword ptr [ebp + 16]
        fmul    st, st(0)
        faddp   st(1), st
        fsqrt
        fstp    qword ptr [ebp - 8]             /* round to double */
        fld     qword ptr [ebp - 8]
        leave
        ret
END_ROUTINE _hypot, 30

/* pow */
ROUTINE pow
        push    ebp
        mov     ebp, esp
        sub     esp, 24
        fld     qword ptr [ebp + 16]            /* y */
        fld     qword ptr [ebp + 8]             /* x, y */
        fldz
        fucomip st, st(1)
        je      .Lpow_zero                      /* x = 0, or x a NaN */
        fld1                                    /* sign factor */
        ja      .Lpow_negative                  /* 0 > x */
.Lpow_compute:                                  /* s, x, y */
        fxch    st(2)                           /* y, x, s */
        fxch                                    /* x, y, s */
        fyl2x                                   /* t = y log2 x, s */
        fld     st(0)
        frndint                                 /* n, t, s */
        fsub    st(1), st                       /* n, f, s */
        fxch                                    /* f, n, s */
        f2xm1
        fld1
        faddp   st(1), st                       /* 2^f, n, s */
        fscale
        fstp    st(1)                           /* 2^t, s */
        fmulp   st(1), st
        fstp    qword ptr [ebp - 8]             /* round to double */
        fld     qword ptr [ebp - 8]
        leave
        ret

.Lpow_negative:                                 /* s, x, y with x < 0 */
        fld     st(2)                           /* y, s, x, y */
        fld     st(0)
        frndint
        fucomip st, st(1)                       /* y integral? */
        jne     .Lpow_keep
        jp      .Lpow_keep
        fxch    st(2)                           /* x, s, y, y */
        fchs
        fxch    st(2)                           /* y, s, |x|, y */
        mov     dword ptr [ebp - 4], 0x3F000000 /* 0.5f */
        fmul    dword ptr [ebp - 4]
        fld     st(0)
        frndint
        fucomip st, st(1)                       /* y / 2 integral? */
        fstp    st(0)                           /* s, |x|, y */
        je      .Lpow_compute
        fchs                                    /* odd: the sign factor -1 */
        jmp     .Lpow_compute
.Lpow_keep:                                     /* the logarithm faults */
        fstp    st(0)
        jmp     .Lpow_compute

.Lpow_zero:                                     /* x, y: x = 0 or a NaN */
        fldz
        fucomip st, st(2)                       /* 0 < y: the result is x */
        jp      .Lpow_domain
        jb      .Lpow_x
.Lpow_domain:                                   /* y <= 0 or a NaN */
        fstp    st(0)
        fstp    st(0)
        mov     dword ptr [esp], 5
        mov     dword ptr [esp + 4], 2006
        mov     [esp + 8], ebp
        call    _crt_math_detected
        leave
        ret
.Lpow_x:
        fstp    st(1)
        leave
        ret
END_ROUTINE pow, 5

        .section .note.GNU-stack, "", @progbits
