#!/usr/bin/env python3
r"""run_order.py -- writes tools/run_order.ld, the sections a run executes and reads.

The kernel maps a program's text and read-only data in windows of 64 KB
around each page a run touches, so what a run has resident of the program
is the number of windows it touches. The linker places the sections named
in run_order.ld together, at the start of the text and at the start of the
read-only data: a run touches a few windows instead of nearly all of them.
A section missing from the list (a new or renamed function) is only placed
with the rest, so an old list costs resident pages, never correctness.

To make the list again (after large changes), from the project folder:

    tools/make_run_order.sh       # a few minutes; then make build
    tools/resident_text.sh build/asm816 -Q prog.s   # what a run maps, at its end

The script does what follows, in a folder of its own (/tmp/run-order-$USER):

    cmake -S . -B /tmp/order -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
          -DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=/tmp/order/asm816.map
    cmake --build /tmp/order -j 4 --target asm816
    # one profile per run, the start-up first: a one-line source, then the
    # 25,000-line program of the benchmark generator with -Q and with -V,
    # then a link project of 200,000 lines with -V (each also run again in
    # the folder the first run wrote to, where its files are replaced),
    # then every stress shape at n = 300 with -V, then runs that fail (an
    # empty file, which is no link file; an undefined label: the unwinder),
    # each in a folder of its own:
    valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file=/tmp/order/1.out \
             /tmp/order/asm816 -Q e.s
    ...
    # the start-up outside valgrind (the vDSO set-up), by single steps:
    cc -O2 -o /tmp/trace_run tools/trace_run.c
    /tmp/trace_run /tmp/order/0.out /tmp/order/asm816 -Q e.s
    # the data read (the short runs and the 25,000-line program), with
    # the same addresses as the instructions above:
    valgrind --tool=lackey --trace-mem=yes --log-fd=3 /tmp/order/asm816 -Q prog.s 3>&1 >/dev/null |
        sed -n 's/^ [LMS] 00\([4-9a-f][0-9a-f]\{5\}\),.*/0x\1 1/p' | sort -u > /tmp/order/data.out
    python3 tools/run_order.py /tmp/order/asm816.map /tmp/order/0.out /tmp/order/1.out ... \
            > tools/run_order.ld

Each profile is read with the link map named before it. A trace of the
data read by a program linked with the new list, given with that
program's map, adds what moved: equal strings of several files are kept
once, and which file keeps the copy depends on the layout.

Code sections come in the order of the first profile that executes them,
and in their present order within one profile. Data sections come smallest
first, so that the part of a large table no run reads lies at the end,
beside the data no run reads. An error run also reads all of .eh_frame,
which stays where it is.
"""

import bisect
import re
import sys


def read_map(path):
    """The code and read-only data sections of a link map: (address, size, file, section)."""
    sections = []
    started = False
    pending = None
    with open(path) as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                started = True
                continue
            if not started:
                continue
            alone = re.match(r"^ (\.\S+)\s*$", line)
            if alone:
                pending = alone.group(1)
                continue
            entry = re.match(r"^ (\.\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if not entry:
                pending = None
                continue
            name = entry.group(1) or pending
            pending = None
            size = int(entry.group(3), 16)
            if name and name.startswith((".text", ".rodata")) and size:
                sections.append((int(entry.group(2), 16), size, entry.group(4), name))
    sections.sort()
    return sections


def executed_addresses(path):
    """The addresses of a callgrind profile made with --dump-instr=yes, or of
    a trace whose lines are "0x<address> 1" (trace_run, the data trace)."""
    addresses = set()
    current = 0
    with open(path) as lines:
        for line in lines:
            if not line or line[0] not in "0123456789+-":
                continue
            token = line.split()[0]
            if token.startswith("0x"):
                current = int(token, 16)
            elif token[0] == "+":
                current += int(token[1:])
            elif token[0] == "-":
                current -= int(token[1:])
            else:
                continue
            addresses.add(current)
    return addresses


def file_pattern(file):
    """The linker-script pattern of an input file, or None."""
    member = re.match(r"^(?:.*/)?([^/(]+\.a)\(([^)]+)\)$", file)
    if member:
        return "*%s:%s" % (member.group(1), member.group(2))
    if file.endswith(".o"):
        return "*" + file.split("/")[-1]
    return None


def pattern(file, section):
    """The linker-script input pattern of one section of one file, or None."""
    f = file_pattern(file)
    return "%s(%s)" % (f, section) if f else None


def merged_data_of(file, section):
    """The patterns of the strings and constants a code section may read.

    Equal strings and constants of several files are kept once, so a trace
    of the data read names whichever file kept the copy; the code's own
    file may keep it in another layout. The strings of a function are in
    sections named after it, its file's constants in .rodata.cst*.
    """
    f = file_pattern(file)
    if not f:
        return []
    function = re.match(r"^\.text\.(?:unlikely\.|startup\.|hot\.)?(_Z.*|main)$", section)
    strings = ".rodata.%s.str*" % function.group(1) if function else ".rodata.str*"
    return ["%s(%s)" % (f, strings), "%s(.rodata.cst*)" % f]


def main():
    if len(sys.argv) < 3 or not sys.argv[1].endswith(".map"):
        sys.exit("usage: run_order.py MAP PROFILE... [MAP PROFILE...]... > tools/run_order.ld")
    listed = set()
    code = []
    merged = []
    data = []
    for profile in sys.argv[1:]:
        if profile.endswith(".map"):  # the link map of the program the next profiles ran
            sections = read_map(profile)
            starts = [s[0] for s in sections]
            continue
        hit = set()
        for address in executed_addresses(profile):
            i = bisect.bisect_right(starts, address) - 1
            if i >= 0 and address < sections[i][0] + sections[i][1]:
                hit.add(i)
        for i in sorted(hit):
            p = pattern(sections[i][2], sections[i][3])
            if p and p not in listed:
                listed.add(p)
                if sections[i][3].startswith(".text"):
                    code.append(p)
                    merged += [m for m in merged_data_of(sections[i][2], sections[i][3]) if m not in merged]
                else:
                    data.append((sections[i][1], p))
    print("/* The sections a run executes and reads, placed first (made by tools/run_order.py). */")
    place(".text.run", code, "BEFORE .text")
    # The read-only data starts on a page of its own, apart from the text.
    place(".rodata.run", merged + [p for _, p in sorted(data) if p not in merged], "BEFORE .rodata",
          ". = ALIGN(CONSTANT (MAXPAGESIZE));")


def place(name, patterns, where, first=None):
    if not patterns:
        return
    print("SECTIONS")
    print("{")
    if first:
        print("  " + first)
    print("  %s :" % name)
    print("  {")
    for p in patterns:
        print("    " + p)
    print("  }")
    print("}")
    print("INSERT %s;" % where)


if __name__ == "__main__":
    main()
