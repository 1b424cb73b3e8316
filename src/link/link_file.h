// Recognising and reading a link file.
#pragma once

#include <memory>

#include "store/records.h"

// Whether the loaded master source is a link file rather than a source.
bool is_link_file(const source_file& file);

// The project a link file describes, or none after a printed message.
std::unique_ptr<omf_project> parse_link_file(const source_file& file);
