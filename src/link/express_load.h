// The ExpressLoad segment of a multi-segment OMF file.
#pragma once

#include "store/records.h"

// Builds the ExpressLoad segment and puts it first in the project; 0, or 1
// after a message.
int build_express_load(omf_project& project);
