// The OMF load file: the header and body of every segment, in list order,
// built in memory and written in one go.
#include <algorithm>
#include <exception>

#include "link/omf_writer.h"
#include "output/binary_file.h"
#include "output/output_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

// Joins the segments into `omf_image`; false when memory runs out.
bool build_omf_image(omf_project& project) {
    try {
        project.omf_capacity = 1024;
        for (const auto& segment : project.segments)
            project.omf_capacity += segment->header_length + segment->body_length;
        project.omf_image.assign(static_cast<size_t>(project.omf_capacity), 0);
    } catch (const std::exception&) {
        return false;
    }
    int64_t at = 0;
    for (const auto& segment : project.segments) {
        std::copy_n(segment->header.begin(), segment->header_length, project.omf_image.begin() + at);
        at += segment->header_length;
        int64_t body = std::min<int64_t>(segment->body_length, static_cast<int64_t>(segment->body.size()));
        std::copy_n(segment->body.begin(), body, project.omf_image.begin() + at);
        at += segment->body_length;
    }
    project.omf_length = at;
    return true;
}

// The DSK name of a link project; for a single source its output name,
// made from the source file's name when the source gives none.
std::string omf_file_name(omf_project& project) {
    if (!project.file_names.empty()) return project.file_names.front();
    if (project.segments.empty()) return {};
    omf_segment& first = *project.segments.front();
    if (first.output_name.empty() && project.segment_count == 1) first.output_name = default_output_name(first);
    return first.output_name;
}

}  // namespace

// A short write is reported and fails the run, like a file that cannot be
// created; the file information is still recorded for what was written.
int write_omf_file(const std::string& output_folder, omf_project& project) {
    if (!build_omf_image(project)) {
        console() << "    Error : Can't allocate memory to build OMF File buffer.\n";
        report_diagnostic(severity::error, diagnostic_of_run("cannot allocate memory to build OMF File buffer"));
        return 1;
    }
    std::string file_name = omf_file_name(project);
    std::string path = output_folder + file_name;
    console() << str_printf("        => Creating OMF file '%s'\n", path.c_str());
    if (is_project_source(path, project)) {
        console() << str_printf("    Error : Can't create OMF file '%s' over a source file.\n", path.c_str());
        report_diagnostic(severity::error, diagnostic_of_run(str_printf(
                                               "cannot create OMF file '%s' over a source file", path.c_str())));
        return 1;
    }
    int64_t written = -1;
    if (!file_name.empty())
        written = write_whole_file(
            path, {reinterpret_cast<const char*>(project.omf_image.data()), static_cast<size_t>(project.omf_length)},
            false);
    if (written < 0) {
        console() << str_printf("    Error : Can't create OMF file '%s'.\n", path.c_str());
        report_diagnostic(severity::error, diagnostic_of_run(str_printf("cannot create OMF file '%s'", path.c_str())));
        return 1;
    }
    bool complete = written == project.omf_length;
    if (!complete) {
        console() << str_printf("    Error : Can't write OMF file '%s' data (%d bytes / %d bytes).\n", path.c_str(),
                                static_cast<int>(written), static_cast<int>(project.omf_length));
        report_diagnostic(severity::error, diagnostic_of_run(str_printf(
                                               "cannot write OMF file '%s' data (%d bytes / %d bytes)", path.c_str(),
                                               static_cast<int>(written), static_cast<int>(project.omf_length))));
    }
    write_file_information(output_folder, file_name, project);
    return complete ? 0 : 1;
}
