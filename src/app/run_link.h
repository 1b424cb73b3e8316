// The link project run: every segment of a link file assembled, linked and
// written.
#pragma once

#include <memory>
#include <string>

#include "store/records.h"

// Takes over the loaded link file; 0, or the non-zero result of the first
// failing step.
int run_link_project(std::unique_ptr<source_file> link_file, const std::string& source_path,
                     const std::string& macro_folder, const std::string& error_listing);
