// Linking one segment: externals resolved, the body built.
#pragma once

#include "store/records.h"

int link_segment(omf_segment& segment, omf_project& project);
