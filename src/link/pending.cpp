// Link files are not read yet: every master source is a plain source, and
// linking a single segment leaves its object code as the body.
#include "link/link_file.h"
#include "link/linker.h"

bool is_link_file(const source_file&) { return false; }

int link_segment(omf_segment& segment, omf_project&) {
    segment.body = segment.object_code;
    segment.body_length = segment.object_length;
    segment.body_capacity = segment.object_length;
    return 0;
}

#include "link/omf_writer.h"
#include "store/store.h"

#include <ostream>

int write_omf_file(const std::string&, omf_project&) {
    console() << "    Error : Relocatable OMF output is not available in this version.\n";
    return 1;
}
