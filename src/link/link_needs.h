// What a link project keeps of a segment once it is assembled. Linking reads
// the global labels, the externals and the relocation records of every
// segment, and each of those points at a line only to learn its address and
// bank or to place a message; the object code is already built. So a
// segment whose lines nothing else will read (no listing, no symbol file, no
// ROM patch made from its lines) can give its lines and file texts back.
#pragma once

#include "store/records.h"

// Whether the outputs still to come read the lines of every segment: the
// listings of a verbose run, the symbol file and ROM patches.
bool later_outputs_read_lines(const omf_project& project, const parameter& param, int verbosity);

// Replaces the segment's files and lines by the little linking reads: each
// file keeps its path and name, and the lines that global labels, externals
// and relocation records point at are kept as copies holding their position,
// address, bank, opcode and operand. The tables linking does not read are
// emptied, and the labels that are not global lose their line. A segment
// with a line of a file it does not own is left as it is.
void release_segment_lines(omf_segment& segment);
