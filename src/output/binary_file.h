// Binary object files and the file-information record.
#pragma once

#include <string>

#include "store/records.h"

int write_binary_file(const std::string& output_folder, omf_segment& segment, omf_project& project);
int write_named_binary_file(const std::string& output_folder, int file_position, omf_project& project);
// Every output file of the project, first to last, as write_named_binary_file
// writes each; non-zero when one failed.
int write_named_binary_files(const std::string& output_folder, omf_project& project);
void write_file_information(const std::string& output_folder, const std::string& file_name, omf_project& project);

// From `hold_file_information` to `flush_file_information`, the lines the
// writers add to the file-information record are kept in memory, and the
// record is written once at the flush, as it would stand after each of its
// writes; outside, every line is written at once.
void hold_file_information(omf_project& project);
void flush_file_information(omf_project& project);
