// Placeholder bodies until link files, OMF output, ExpressLoad and ROM
// patching land: every master source is a plain source.
#include "link/express_load.h"
#include "link/link_file.h"
#include "link/omf_writer.h"
#include "link/rom_patch.h"
#include "store/store.h"

#include <ostream>

bool is_link_file(const source_file&) { return false; }
std::unique_ptr<omf_project> parse_link_file(const source_file&) { return nullptr; }

int patch_rom_files(const std::string&, omf_project&) { return 1; }
