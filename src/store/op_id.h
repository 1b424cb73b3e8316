// The id of every word a source line's opcode can name: the mnemonics, the
// data directives, the directives and the equivalence words of the
// vocabulary, then the words classification knows that are not in it. Line
// classification resolves a line's opcode to its id once (`source_line::op`);
// later stages compare ids, not texts. The order is that of the word table
// (source/vocabulary.h), which checks it while compiling.
#pragma once

#include <cstdint>

enum class op_id : uint8_t {
    none = 0,  // no word: another opcode, no opcode, or a line classification did not see
    // mnemonics
    adc, adcl, and_, andl, asl, bcc, blt, bcs, bge, beq, bit, bmi, bne, bpl, bra, brk, brl, bvc, bvs, clc, cld,
    cli, clv, cmp, cmpl, cop, cpx, cpy, dec, dex, dey, eor, eorl, inc, inx, iny, jmp, jml, jmpl, jsr, jsl, lda,
    ldal, ldx, ldy, lsr, mvn, mvp, nop, ora, oral, pea, pei, per, pha, phb, phd, phk, php, phx, phy, pla, plb, pld,
    plp, plx, ply, rep, rol, ror, rti, rtl, rts, sbc, sbcl, sec, sed, sei, sep, sta, stal, stp, stx, sty, stz, tax,
    tay, tcd, tcs, tdc, trb, tsb, tsc, tsx, txa, txs, txy, tya, tyx, wai, wdm, xba, xce,
    // data directives, in the order of layout::data_directive
    da, dw, ddb, dfb, db, adr, adrl, hex, ds, dc, de, asc, dci, inv, fls, rev, str, strl, chk,
    // directives
    anop, org, put, putbin, start, end, dum, dend, mx, xc, longa, longi, use, using_, rel, dsk, lnk, sav, typ, if_,
    do_, else_, fin, lup, lup_end, err, dat, ast, cyc, exp, lst, lstdo, pag, ttl, skp, tr, kbd, pau, sw, usr,
    // equivalence words
    equ, equals,
    // not in the vocabulary: ENT, EXT, and the macro calls PMC and >>>
    ent, ext, pmc, pmc_chevrons,
};
