// "Did you mean" for a name the tables do not know: the one known name that
// is close to it, when there is exactly one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

// Edits between two names: an inserted, deleted or replaced character and a
// swap of two neighbours count 1 each. Letters are compared without case;
// names that differ only in case are 1 apart.
int name_distance(std::string_view a, std::string_view b);

// The candidate closest to `name` when it is within reach (1 edit for names
// of up to 5 characters, 2 up to 9, 3 beyond) and no other candidate is as
// close; none otherwise.
std::optional<std::string> closest_name(std::string_view name, const std::vector<std::string_view>& candidates);

// "undefined label 'NAME'", followed by "; did you mean 'OTHER'?" when one
// of the segment's labels, equivalences or externals is close.
std::string undefined_label_text(std::string_view name, omf_segment& segment);
