// The listing file.
#pragma once

#include <string>

#include "store/records.h"

// Writes the listing of the segment under `file_name`, built in memory and
// written in one go. Returns 0 when written; 1 without writing anything when
// the segment has no source files, 1 when the file cannot be created, and 1
// after an error line when it is written short.
int write_listing(const std::string& file_name, omf_segment& segment);
