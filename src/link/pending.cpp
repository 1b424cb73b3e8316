// Link files are not read yet: every master source is a plain source.
#include "link/link_file.h"

bool is_link_file(const source_file&) { return false; }

#include "link/omf_writer.h"
#include "store/store.h"

#include <ostream>

int write_omf_file(const std::string&, omf_project&) {
    console() << "    Error : Relocatable OMF output is not available in this version.\n";
    return 1;
}
