// The link project run: the link file read into a project, every segment
// numbered and assembled, then linked, an ExpressLoad segment added when
// asked, the project written, and the listings made in verbose mode.
#include "app/run_link.h"

#include <algorithm>
#include <strings.h>

#include "app/pipeline.h"
#include "link/express_load.h"
#include "link/link_file.h"
#include "link/link_needs.h"
#include "link/linker.h"
#include "link/omf_writer.h"
#include "link/rom_patch.h"
#include "output/binary_file.h"
#include "output/listing.h"
#include "output/output_file.h"
#include "output/symbol_file.h"
#include "store/message.h"
#include "store/store.h"

namespace {

int fail_run(int result) {
    release_project();
    set_current_segment(nullptr);
    return result;
}

// Segments of one output file follow each other: each starts where the
// previous one of the same file ended. A segment keeps only what linking
// reads once the next one is to be assembled, unless a later output reads
// its lines.
int assemble_segments(omf_project& project, const std::string& macro_folder, const std::string& error_listing) {
    int offset = project.express_load == 1 && project.segment_count > 1 ? 1 : 0;
    int64_t sum = 0;
    for (size_t c = 0; c < project.segments.size(); ++c) {
        omf_segment& segment = *project.segments[c];
        set_current_segment(&segment);
        segment.segment_number = static_cast<int>(c) + 1 + offset;
        if (project.named_binary && segment.file_index > 0) {
            segment.has_fixed_org = 1;
            segment.fixed_org = static_cast<uint32_t>(project.file_orgs[static_cast<size_t>(segment.file_index - 1)] + sum);
        }
        console() << str_printf("  + Assemble project files for Segment #%02X :\n", segment.segment_number);
        segment.first_text_slot = line_texts.next_slot();
        int result = assemble_segment(project, segment, macro_folder);
        if (result != 0) {
            write_listing(error_listing, segment);
            return result;
        }
        // The segment assembled last stays whole: an error raised later lists it.
        if (c + 1 < project.segments.size() &&
            !later_outputs_read_lines(project, get_parameter(), get_verbosity()))
            release_segment_lines(segment);
        sum += segment.object_length;
        if (c + 1 < project.segments.size() && project.segments[c + 1]->file_index != segment.file_index) sum = 0;
    }
    return 0;
}

// Binary patches that cannot be made fail the link once every segment has
// shown its own; any other link failure stops at once.
int link_segments(omf_project& project) {
    int fixups_failed = 0;
    for (auto& segment : project.segments) {
        console() << str_printf("  + Link project files for Segment #%02X...\n", segment->segment_number);
        int result = link_segment(*segment, project);
        if (result == link_fixups_failed)
            fixups_failed = 1;
        else if (result != 0)
            return result;
    }
    return fixups_failed;
}

// Non-zero when an output file could not be written.
int write_outputs(omf_project& project, const std::string& folder) {
    int failed = 0;
    if (project.binary_output && !project.named_binary) {
        console() << "  + Build Binary output files...\n";
        for (auto& segment : project.segments) failed |= write_binary_file(folder, *segment, project);
    } else if (project.binary_output && !project.rom_input && !project.rom_output) {
        console() << str_printf("  + Build Binary output file%s...\n", project.file_count == 1 ? "" : "s");
        failed = write_named_binary_files(folder, project);
    } else if (project.binary_output) {
        failed = patch_rom_files(folder, project);
    } else {
        console() << "  + Build OMF output file...\n";
        failed = write_omf_file(folder, project);
    }
    return failed;
}

// The file-information record is written once, after the last output file,
// and also when writing stops on an exception; the sources are looked up
// once for all the output files.
int write_project(omf_project& project, const std::string& folder) {
    hold_file_information(project);
    hold_project_sources(project);
    int failed = 0;
    try {
        failed = write_outputs(project, folder);
    } catch (...) {
        release_project_sources(project);
        flush_file_information(project);
        throw;
    }
    release_project_sources(project);
    flush_file_information(project);
    return failed;
}

const std::string& name_or_output(const omf_segment& segment) {
    return segment.segment_name && !segment.segment_name->empty() ? *segment.segment_name : segment.output_name;
}

// A single segment whose source names no output file is listed under the
// name of the project's output file, not as a bare "_Output.txt".
std::string single_listing_name(const omf_project& project, const omf_segment& segment) {
    if (!segment.output_name.empty() || project.file_names.empty()) return segment.output_name;
    size_t file = segment.file_index > 0 ? static_cast<size_t>(segment.file_index - 1) : 0;
    return project.file_names[std::min(file, project.file_names.size() - 1)];
}

std::string listing_name(const omf_project& project, const omf_segment& segment, const std::string& folder) {
    const char* output_name = segment.output_name.c_str();
    if (project.segment_count == 1)
        return str_printf("%s%s_Output.txt", folder.c_str(), single_listing_name(project, segment).c_str());
    if (!project.binary_output)
        return str_printf("%s%s_S%02X_%s_Output.txt", folder.c_str(), project.file_names.front().c_str(),
                          segment.segment_number, output_name);
    const std::string& name = name_or_output(segment);
    if (!project.named_binary)
        return str_printf("%s%s_S%02X_Output.txt", folder.c_str(), name.c_str(), segment.segment_number);
    std::string file_name;
    if (segment.file_index > 0) file_name = project.file_names[static_cast<size_t>(segment.file_index - 1)];
    return str_printf("%s%s_S%02X%s%s_Output.txt", folder.c_str(), file_name.c_str(), segment.segment_number,
                      name.empty() ? "" : "_", name.c_str());
}

bool is_express_load_segment(const omf_segment& segment) {
    return segment.segment_number == 1 && segment.segment_name &&
           strcasecmp(segment.segment_name->c_str(), "~ExpressLoad") == 0;
}

int write_listings(omf_project& project, parameter& param) {
    int failed = 0;
    console() << str_printf("  + Create Output Text file%s...\n", project.segment_count == 1 ? "" : "s");
    for (auto& segment : project.segments) {
        if (is_express_load_segment(*segment)) continue;
        param.listing_file_name = listing_name(project, *segment, param.output_folder);
        if (write_listing(param.listing_file_name, *segment) != 0) failed = 1;
    }
    return failed;
}

}  // namespace

// The project stays held by the store until the end, so that an error raised
// while linking or writing still lists the segment assembled last.
int run_link_project(std::unique_ptr<source_file> link_file, const std::string& source_path,
                     const std::string& macro_folder, const std::string& error_listing) {
    console() << "  + Loading Link file...\n";
    std::unique_ptr<omf_project> parsed = parse_link_file(*link_file);
    link_file.reset();
    if (!parsed) raise_error(str_printf("Impossible to load Link file '%s'", source_path.c_str()));
    omf_project& project = *hold_project(std::move(parsed));
    set_current_segment(nullptr);
    release_temporary_segment();

    int result = assemble_segments(project, macro_folder, error_listing);
    if (result == 0) result = link_segments(project);
    if (result == 0 && !project.binary_output && project.express_load == 1 && project.segment_count > 1) {
        console() << "  + Build ExpressLoad into Segment #01...\n";
        result = build_express_load(project);
    }
    if (result != 0) return fail_run(result);

    // A file that cannot be written fails the run: build scripts rely on the
    // exit code.
    parameter& param = get_parameter();
    int failed = write_project(project, param.output_folder);
    if (get_verbosity() == 1) failed |= write_listings(project, param);
    if (failed == 0) failed = write_symbol_file(param.symbol_file, project);
    release_project();
    set_current_segment(nullptr);
    return failed != 0 ? 1 : 0;
}
