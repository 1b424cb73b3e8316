// The assembly of one segment: every stage in its fixed order, then the
// repeated size and address passes, then the object code.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "source/source_file.h"
#include "store/records.h"

// 0 when the segment is assembled; 1 when a stage reported errors. A master
// source the caller has already loaded is passed on instead of being read
// again.
int assemble_segment(omf_project& project, omf_segment& segment, const std::string& macro_folder,
                     std::unique_ptr<source_file> loaded_master = nullptr);

// Gathers the object bytes of the lines; 0, or 1 when memory runs out.
int build_object_code(omf_segment& segment);

// Directive lines whose label marks an address some line refers to become
// Empty lines. `lines` holds at least every Directive line with a label that
// is shown, in chain order.
int retype_label_directives(omf_segment& segment, std::span<source_line* const> lines);
