// The table of slow terms (slow_terms_layout.h), written by
// slow_terms_generator at build time, built into the program as read-only
// data: it is mapped with the program and read in place, so it costs
// nothing at start-up.
#ifndef TAVIK_SLOW_TERMS_FILE
#error "TAVIK_SLOW_TERMS_FILE: the generated table"
#endif

__asm__(".section .rodata.tavik_slow_terms,\"a\",@progbits\n"
        ".balign 64\n"
        ".globl tavik_slow_terms\n"
        ".type tavik_slow_terms, @object\n"
        "tavik_slow_terms:\n"
        ".incbin \"" TAVIK_SLOW_TERMS_FILE "\"\n"
        ".globl tavik_slow_terms_end\n"
        "tavik_slow_terms_end:\n"
        ".previous\n");
