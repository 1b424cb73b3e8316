// Placeholder bodies until link files, OMF output, ExpressLoad and ROM
// patching land: every master source is a plain source.
#include "link/express_load.h"
#include "link/omf_writer.h"
#include "store/store.h"

#include <ostream>


int write_omf_file(const std::string&, omf_project&) {
    console() << "    Error : Relocatable OMF output is not available in this version.\n";
    return 1;
}

int build_express_load(omf_project&) { return 1; }
