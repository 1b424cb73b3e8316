// Placeholder until the link project run lands.
#include "app/run_link.h"

#include "store/message.h"

int run_link_project(std::unique_ptr<source_file>, const std::string& source_path, const std::string&,
                     const std::string&) {
    raise_error(str_printf("Link file '%s' can't be processed by this version", source_path.c_str()));
}
