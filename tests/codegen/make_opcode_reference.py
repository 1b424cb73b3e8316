#!/usr/bin/env python3
"""Writes the reference bytes that another 65816 assembler (64tass, Debian
package "64tass") produces, into two checked-in files; the build never runs
this script.

opcode_reference.txt: every instruction and address mode of the 65816, one
row "MNEMONIC mode_name BYTES..." each. Operands use fixed values:
$1234 for two-byte, $123456 for three-byte, $12 for one-byte operands, the
branch lines sit at $1000 with the target $1014 (8-bit) or $1234 (16-bit),
and block moves name banks $01 and $02.

opcode_sheet.txt: source lines of this assembler's own syntax, each ending in
"; => BYTES", for every instruction and address mode and for the forms that
are particular to it (promotions, long mnemonics, forcing prefixes, byte
selection). "MX %xx" lines set the register widths of the lines below."""
import os
import subprocess
import sys
import tempfile

ACCUMULATOR = ["absolute", "absolute_x", "absolute_y", "long", "long_x", "direct", "direct_x",
               "direct_indirect", "direct_indirect_long", "direct_indexed_indirect",
               "direct_indirect_indexed", "direct_indirect_long_indexed", "immediate_8",
               "immediate_16", "stack_relative", "stack_relative_indirect_indexed"]
SHIFT = ["implied", "absolute", "absolute_x", "direct", "direct_x"]
BRANCHES = ["BCC", "BCS", "BEQ", "BMI", "BNE", "BPL", "BRA", "BVC", "BVS"]
IMPLIED = ("CLC CLD CLI CLV DEX DEY INX INY NOP PHA PHB PHD PHK PHP PHX PHY PLA PLB PLD PLP PLX "
           "PLY RTI RTL RTS SEC SED SEI STP TAX TAY TCD TCS TDC TSC TSX TXA TXS TXY TYA TYX WAI "
           "XBA XCE").split()

# The instruction set: every mnemonic with the address modes the processor has.
MODES = {m: ACCUMULATOR for m in ["ADC", "AND", "CMP", "EOR", "LDA", "ORA", "SBC"]}
MODES["STA"] = [m for m in ACCUMULATOR if not m.startswith("immediate")]
for m in ["ASL", "LSR", "ROL", "ROR", "DEC", "INC"]:
    MODES[m] = SHIFT
MODES["BIT"] = ["absolute", "absolute_x", "direct", "direct_x", "immediate_8", "immediate_16"]
MODES["CPX"] = MODES["CPY"] = ["absolute", "direct", "immediate_8", "immediate_16"]
MODES["LDX"] = ["absolute", "absolute_y", "direct", "direct_y", "immediate_8", "immediate_16"]
MODES["LDY"] = ["absolute", "absolute_x", "direct", "direct_x", "immediate_8", "immediate_16"]
MODES["STX"] = ["absolute", "direct", "direct_y"]
MODES["STY"] = ["absolute", "direct", "direct_x"]
MODES["STZ"] = ["absolute", "absolute_x", "direct", "direct_x"]
MODES["TRB"] = MODES["TSB"] = ["absolute", "direct"]
MODES["JMP"] = ["absolute", "absolute_indexed_indirect", "absolute_indirect", "absolute_indirect_long", "long"]
MODES["JSR"] = ["absolute", "absolute_indexed_indirect"]
MODES["JSL"] = ["long"]
MODES["PEA"] = ["absolute"]
MODES["PEI"] = ["direct_indirect"]
MODES["PER"] = ["relative_16"]
MODES["BRL"] = ["relative_16"]
MODES["REP"] = MODES["SEP"] = ["immediate_8"]
MODES["BRK"] = MODES["COP"] = ["implied", "immediate_8"]
MODES["WDM"] = ["immediate_8"]
MODES["MVN"] = MODES["MVP"] = ["block_move"]
for m in BRANCHES:
    MODES[m] = ["relative_8"]
for m in IMPLIED:
    MODES[m] = ["implied"]

OPERAND = {
    "implied": "", "absolute": "$1234", "absolute_x": "$1234,x", "absolute_y": "$1234,y",
    "absolute_indexed_indirect": "($1234,x)", "absolute_indirect": "($1234)",
    "absolute_indirect_long": "[$1234]", "long": "$123456", "long_x": "$123456,x",
    "direct": "$12", "direct_x": "$12,x", "direct_y": "$12,y", "direct_indirect": "($12)",
    "direct_indirect_long": "[$12]", "direct_indexed_indirect": "($12,x)",
    "direct_indirect_indexed": "($12),y", "direct_indirect_long_indexed": "[$12],y",
    "immediate_8": "#$12", "immediate_16": "#$1234", "relative_8": "$1014", "relative_16": "$1234",
    "stack_relative": "$12,s", "stack_relative_indirect_indexed": "($12,s),y", "block_move": "$01,$02",
}


def reference_line(mnemonic, mode):
    name = mnemonic.lower()
    if mnemonic == "JMP" and mode == "long":
        name = "jml"
    operand = OPERAND[mode]
    if mode == "implied" and mnemonic in ["ASL", "LSR", "ROL", "ROR", "DEC", "INC"]:
        operand = "a"
    width = ".al\n .xl" if mode == "immediate_16" else ".as\n .xs"
    return ' .cpu "65816"\n * = $1000\n %s\n %s %s\n' % (width, name, operand)


def assemble(text, folder):
    source = os.path.join(folder, "line.s")
    output = os.path.join(folder, "line.bin")
    with open(source, "w") as f:
        f.write(text)
    subprocess.run(["64tass", "--quiet", "--nostart", "-o", output, source], check=True,
                   stdout=subprocess.DEVNULL)
    with open(output, "rb") as f:
        return f.read()


# This assembler's operand syntax for each mode, with the same values.
OWN_OPERAND = dict(OPERAND)
OWN_OPERAND.update({
    "absolute_x": "$1234,X", "absolute_y": "$1234,Y", "absolute_indexed_indirect": "($1234,X)",
    "long": ">$123456", "long_x": ">$123456,X", "direct_x": "$12,X", "direct_y": "$12,Y",
    "direct_indexed_indirect": "($12,X)", "direct_indirect_indexed": "($12),Y",
    "direct_indirect_long_indexed": "[$12],Y", "stack_relative": "$12,S",
    "stack_relative_indirect_indexed": "($12,S),Y",
})

# Forms of this assembler and the processor instruction each stands for:
# (own line, widths, reference line).
SPECIAL = [
    ("ASL A", "11", "asl a"),
    ("LDA {$12}", "11", "lda $12"),
    ("LDA $10+2", "11", "lda $12"),
    ("LDA !$12", "11", "lda @w $12"),
    ("LDA |$12", "11", "lda @w $12"),
    ("LDA $FFFFFF", "11", "lda $ffff"),
    ("LDA >$FFFFFF", "11", "lda $ffffff"),
    ("LDA $12,Y", "11", "lda $0012,y"),
    ("SBC $12,Y", "11", "sbc $0012,y"),
    ("LDA ($1234)", "11", "lda ($34)"),
    ("STA [$1234]", "11", "sta [$34]"),
    ("LDA ($1234),Y", "11", "lda ($34),y"),
    ("LDA #>$1234", "11", "lda #$12"),
    ("LDA #^$123456", "11", "lda #$12"),
    ("LDA #<$1234", "00", "lda #$1234"),
    ("LDA #$12", "00", "lda #$0012"),
    ("LDX #$1234", "01", "ldx #$34"),
    ("LDY #$12", "10", "ldy #$0012"),
    ("BIT #$1234", "01", "bit #$1234"),
    ("ROL >$123456", "11", "rol $3456"),
    ("ROR >$123456", "11", "ror $3456"),
    ("LDX >$123456", "11", "ldx $3456"),
    ("LDY >$123456", "11", "ldy $3456"),
    ("JMP $12", "11", "jmp $0012"),
    ("JMP ($12)", "11", "jmp ($0012)"),
    ("JMP ($12,X)", "11", "jmp ($0012,x)"),
    ("JMP [$12]", "11", "jmp [$0012]"),
    ("JML $123456", "11", "jml $123456"),
    ("JMPL $123456", "11", "jml $123456"),
    ("JML $1234", "11", "jml $001234"),
    ("JML ($1234)", "11", "jmp [$1234]"),
    ("JMPL ($1234)", "11", "jmp [$1234]"),
    ("JML [$1234]", "11", "jmp [$1234]"),
    ("JSR $12", "11", "jsr $0012"),
    ("JSR ($12,X)", "11", "jsr ($0012,x)"),
    ("JSL $1234", "11", "jsl $001234"),
    ("JSL $12", "11", "jsl $000012"),
    ("PEA $12", "11", "pea $0012"),
    ("PEA #$1234", "11", "pea $1234"),
    ("PEA ^$123456", "11", "pea $0012"),
    ("PEA >$123456", "11", "pea $1234"),
    ("PEI $12", "11", "pei ($12)"),
    ("PEI $1234", "11", "pei ($34)"),
    ("PER #$1234", "00", "per $1234"),
    ("REP $30", "11", "rep #$30"),
    ("SEP #$30", "00", "sep #$30"),
    ("BRK $12", "11", "brk #$12"),
    ("COP $12", "11", "cop #$12"),
    ("WDM $12", "11", "wdm #$12"),
    ("BLT $1014", "11", "bcc $1014"),
    ("BGE $1014", "11", "bcs $1014"),
    ("BNE $1000", "11", "bne $1000"),
    ("MVP $7E1234,$010000", "11", "mvp $7e,$01"),
    ("MVN $1234,$7F", "11", "mvn $00,$7f"),
]
for base in ["ADC", "AND", "CMP", "EOR", "LDA", "ORA", "SBC", "STA"]:
    SPECIAL.append((base + "L $123456", "11", base.lower() + " $123456"))
    SPECIAL.append((base + "L $12,X", "11", base.lower() + " @l $12,x"))
    SPECIAL.append((base + "L [$12],Y", "11", base.lower() + " [$12],y"))
SPECIAL.append(("LDAL ($12)", "11", "lda ($12)"))


def own_line(mnemonic, mode):
    widths = "00" if mode == "immediate_16" else "11"
    text = mnemonic if mode == "implied" else "%s %s" % (mnemonic, OWN_OPERAND[mode])
    return text, widths


def reference_text(line, widths):
    width = (".al" if widths[0] == "0" else ".as") + "\n " + (".xl" if widths[1] == "0" else ".xs")
    return ' .cpu "65816"\n * = $1000\n %s\n %s\n' % (width, line)


def sheet_rows(folder):
    rows = []
    for mnemonic in sorted(MODES):
        for mode in MODES[mnemonic]:
            text, widths = own_line(mnemonic, mode)
            rows.append((text, widths, assemble(reference_line(mnemonic, mode), folder)))
    for text, widths, line in SPECIAL:
        rows.append((text, widths, assemble(reference_text(line, widths), folder)))
    out = ["; Generated by make_opcode_reference.py from 64tass output.",
           "; Every line is assembled at $1000."]
    current = None
    for text, widths, data in rows:
        if widths != current:
            out.append(" MX %" + widths)
            current = widths
        out.append(" %-24s; => %s" % (text, " ".join("%02X" % b for b in data)))
    return out


def main():
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for mnemonic in sorted(MODES):
            for mode in MODES[mnemonic]:
                data = assemble(reference_line(mnemonic, mode), folder)
                rows.append("%s %s %s" % (mnemonic, mode, " ".join("%02X" % b for b in data)))
        sheet = sheet_rows(folder)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "opcode_reference.txt")
    with open(out, "w") as f:
        f.write("# Generated by make_opcode_reference.py from 64tass output. MNEMONIC mode BYTES\n")
        f.write("\n".join(rows) + "\n")
    with open(os.path.join(os.path.dirname(out), "opcode_sheet.txt"), "w") as f:
        f.write("\n".join(sheet) + "\n")
    print("%d rows, %d sheet lines" % (len(rows), len(sheet)), file=sys.stderr)


main()
