#!/usr/bin/env python3
"""run_order.py -- writes tools/run_order.ld, the list of code sections a run executes.

The kernel maps a program's text in windows of 64 KB around each page a run
executes, so a run's resident text is the number of windows its code
touches. The linker places the sections named in run_order.ld together at
the start of the text, in the order given, and the rest after them: a run
touches a few windows instead of nearly all of them. A section missing from
the list (a new or renamed function) is only placed with the rest, so an
old list costs resident pages, never correctness.

To make the list again (after large changes), from the project folder:

    cmake -S . -B /tmp/order -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \\
          -DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=/tmp/order/asm816.map
    cmake --build /tmp/order -j 4 --target asm816
    # one profile per run, the start-up first: an empty source, then the
    # 25,000-line program of the benchmark generator with -Q and with -V,
    # then a link project with -V, each in a folder of its own:
    valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file=/tmp/order/1.out \\
             /tmp/order/asm816 -Q empty.s
    ...
    python3 tools/run_order.py /tmp/order/asm816.map /tmp/order/1.out /tmp/order/2.out ... \\
            > tools/run_order.ld

Sections come in the order of the first profile that executes them, and in
their present order within one profile.
"""

import bisect
import re
import sys


def read_map(path):
    """The code sections of a link map: (address, size, file, section)."""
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
            if name and name.startswith(".text") and size:
                sections.append((int(entry.group(2), 16), size, entry.group(4), name))
    sections.sort()
    return sections


def executed_addresses(path):
    """The instruction addresses of a callgrind profile made with --dump-instr=yes."""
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


def pattern(file, section):
    """The linker-script input pattern of one section of one file, or None."""
    member = re.match(r"^(?:.*/)?([^/(]+\.a)\(([^)]+)\)$", file)
    if member:
        return "*%s:%s(%s)" % (member.group(1), member.group(2), section)
    if file.endswith(".o"):
        return "*%s(%s)" % (file.split("/")[-1], section)
    return None


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: run_order.py MAP PROFILE... > tools/run_order.ld")
    sections = read_map(sys.argv[1])
    starts = [s[0] for s in sections]
    listed = set()
    order = []
    for profile in sys.argv[2:]:
        hit = set()
        for address in executed_addresses(profile):
            i = bisect.bisect_right(starts, address) - 1
            if i >= 0 and address < sections[i][0] + sections[i][1]:
                hit.add(i)
        for i in sorted(hit):
            p = pattern(sections[i][2], sections[i][3])
            if p and p not in listed:
                listed.add(p)
                order.append(p)
    print("/* The code sections a run executes, placed first (made by tools/run_order.py). */")
    print("SECTIONS")
    print("{")
    print("  .text.run :")
    print("  {")
    for p in order:
        print("    " + p)
    print("  }")
    print("}")
    print("INSERT BEFORE .text;")


if __name__ == "__main__":
    main()
