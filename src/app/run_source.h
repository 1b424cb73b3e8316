// The driver: examines the master source and runs a single source or a
// link project.
#pragma once

#include <string>

// 0 on success, non-zero when a stage reported a failure.
int run_master_source(const std::string& source_path, const std::string& macro_folder);
