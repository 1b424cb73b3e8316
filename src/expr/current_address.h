// Replacing the current address "*" by generated labels.
#pragma once

#include "store/records.h"

int replace_asterisk_lines(omf_segment& segment);
