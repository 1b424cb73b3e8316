// Linking one segment: externals resolved, the body built.
#pragma once

#include <cstdint>

#include "store/records.h"

// 0 when linked; 1 after a message when it cannot be; link_fixups_failed
// when the segment is linked but some binary patches could not be made
// (reported), so that the other segments can still show theirs.
constexpr int link_fixups_failed = 2;
int link_segment(omf_segment& segment, omf_project& project);

// Patches the values of resolved externals into the object code of a binary
// project's segment. A record that cannot be patched is reported and
// skipped; returns how many were.
int apply_binary_fixups(omf_segment& segment);

// The address a resolved external record stands for: the 16-bit address of
// the line defining the label, its bank in bits 16-23, plus the addend.
uint32_t external_target(const relocate_address& record);

// The displacement of a relative branch record from the byte after its
// operand to the low 16 bits of `target`, in two's complement of the
// operand's width; false after a message when it does not fit.
bool branch_displacement(const relocate_address& record, uint32_t target, uint32_t& value);
