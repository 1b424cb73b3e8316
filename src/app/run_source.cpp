/*
 * Loads the master source, tells a link file from a plain source, and takes a plain source through
 * assembling, linking and writing as a project of one segment. The loaded source is moved into
 * whichever path runs. Reported failures come back as non-zero results, while raised errors pass
 * through to the caller. The parameter record must be set beforehand, since its output folder is
 * read here.
 */
#include "app/run_source.h"

#include <cstdio>

#include "app/pipeline.h"
#include "app/run_link.h"
#include "link/link_file.h"
#include "link/linker.h"
#include "link/omf_writer.h"
#include "link/project.h"
#include "output/binary_file.h"
#include "output/listing.h"
#include "output/output_file.h"
#include "output/symbol_file.h"
#include "source/source_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

// The name after the last separator of either kind: "src/main.s" gives "main.s", and a path
// without one comes back whole.
std::string display_name_of(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Assembles, links and writes a plain source as a project of one segment.
int run_single_source(std::unique_ptr<source_file> master, const std::string& source_path,
                      const std::string& macro_folder, const std::string& error_listing) {
    omf_project* project = hold_project(new_single_project(source_path));
    omf_segment& segment = *project->segments.front();
    set_current_segment(&segment);

    console() << "  + Assemble project files...\n";
    int result = assemble_segment(*project, segment, macro_folder, std::move(master));
    if (result != 0) {
        // The segment belongs to the project, so its listing has to be written before the project
        // is released.
        write_listing(error_listing, segment);
        release_project();
        return result;
    }

    console() << "  + Link project files...\n";
    result = link_segment(segment, *project);
    if (result != 0) {
        release_project();
        return result;
    }

    // A file that cannot be written fails the run: build scripts rely on the
    // exit code.
    parameter& param = get_parameter();
    int write_failed = 0;
    if (segment.is_relocatable) {
        console() << "    o Build OMF output file...\n";
        write_failed = write_omf_file(param.output_folder, *project);
    } else {
        console() << "    o Build Binary output file...\n";
        write_failed = write_binary_file(param.output_folder, segment, *project);
    }

    // The listing is written even when the output file failed. Folder "src/" and output name
    // "MAIN" give "src/MAIN_Output.txt".
    if (get_verbosity() == 1) {
        param.listing_file_name = param.output_folder + segment.output_name + "_Output.txt";
        console() << "  + Create Output Text file...\n";
        if (write_listing(param.listing_file_name, segment) != 0) write_failed = 1;
    }
    // Comes last, and is skipped once an earlier write has failed.
    if (write_failed == 0) write_failed = write_symbol_file(param.symbol_file, *project);
    release_project();
    return write_failed != 0 ? 1 : 0;
}

}  // namespace

int run_master_source(const std::string& source_path, const std::string& macro_folder) {
    std::string display_name = display_name_of(source_path);
    std::string error_listing = get_parameter().output_folder + "error_output.txt";
    // The result is ignored: there may be no listing from an earlier run to remove.
    std::remove(native_path(error_listing).c_str());

    // With a current segment in place, an error raised while loading can still get its listing
    // written.
    omf_segment* temporary = hold_temporary_segment(new_segment());
    set_current_segment(temporary);
    std::unique_ptr<source_file> master = load_source_file(source_path, display_name, 0);
    if (!master)
        raise_error(str_printf("Impossible to load Master Source file '%s'", source_path.c_str()),
                    diagnostic_of_run(str_printf("cannot read source file '%s'", source_path.c_str())));

    if (is_link_file(*master)) return run_link_project(std::move(master), source_path, macro_folder, error_listing);

    release_temporary_segment();
    set_current_segment(nullptr);
    return run_single_source(std::move(master), source_path, macro_folder, error_listing);
}
