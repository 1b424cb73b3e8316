// Projects and segments: creation with their defaults, and release.
#pragma once

#include <memory>
#include <string>

#include "store/records.h"

std::unique_ptr<omf_segment> new_segment();
std::unique_ptr<omf_project> new_single_project(const std::string& path);
void free_segment(std::unique_ptr<omf_segment>& segment);
void free_project(std::unique_ptr<omf_project>& project);
