// Register widths (MX, REP, SEP, XCE) and direct-page compaction.
#pragma once

#include "store/records.h"

void process_widths(omf_segment& segment);
int compact_direct_page(omf_segment& segment);
int check_direct_page(omf_segment& segment);
