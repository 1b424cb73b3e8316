// The OMF form of one linked segment: its body (LCONST, relocation records,
// END) and its header.
#pragma once

#include <cstdint>

#include "store/records.h"

// Builds the body into `body`; returns `body_length`. Marks every record it
// writes `done` and writes the linked external values into the code.
int64_t build_omf_body(omf_segment& segment);

// Builds the header from `body_length` and the segment's fields; returns
// `header_length`. `load_name_pad` fills LOADNAME after the load name.
int build_omf_header(omf_segment& segment, char load_name_pad = ' ');

// The bytes an OMF body of this segment can take at most.
int64_t omf_body_capacity(const omf_segment& segment);
