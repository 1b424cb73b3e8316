// Conditional assembly: DO, IF, ELSE, FIN.
#pragma once

#include <span>

#include "store/records.h"

// Evaluates the conditional blocks, then takes the Lup blocks out of
// assembly. `conditionals` holds at least every DO, IF, ELSE and FIN
// Directive line and `lup_starts` every LUP Directive line, in chain order.
void process_conditionals(omf_segment& segment, std::span<source_line* const> conditionals,
                          std::span<source_line* const> lup_starts);
// The same for every line of the segment, its lines gathered first.
void process_conditionals(omf_segment& segment);
