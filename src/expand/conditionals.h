// Conditional assembly: DO, IF, ELSE, FIN.
#pragma once

#include "store/records.h"

void process_conditionals(omf_segment& segment);
