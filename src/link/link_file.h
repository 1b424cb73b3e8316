// Recognising a link file.
#pragma once

#include "store/records.h"

// Whether the loaded master source is a link file rather than a source.
bool is_link_file(const source_file& file);
