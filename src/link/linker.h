// Linking one segment: externals resolved, the body built.
#pragma once

#include <cstdint>

#include "store/records.h"

int link_segment(omf_segment& segment, omf_project& project);

// Patches the values of resolved externals into the object code of a binary
// project's segment; problems are reported and the record skipped.
void apply_binary_fixups(omf_segment& segment);

// The address a resolved external record stands for: the 16-bit address of
// the line defining the label, its bank in bits 16-23, plus the addend.
uint32_t external_target(const relocate_address& record);
