// Binary object files: the object code of one segment, or of every segment
// that belongs to one output file of a link project, written in one go.
//
// A file that cannot be created or is written short is a failed output: the
// writers say so and return 1, so that the run does not end as a success.
#include <algorithm>

#include "output/binary_file.h"
#include "output/output_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

// The object bytes of the segment that really exist, at most `object_length`.
std::string_view object_bytes(const omf_segment& segment) {
    int64_t length = std::clamp<int64_t>(segment.object_length, 0, static_cast<int64_t>(segment.object_code.size()));
    return {reinterpret_cast<const char*>(segment.object_code.data()), static_cast<size_t>(length)};
}

void report_short_write(const std::string& path, int64_t written, int64_t length) {
    console() << str_printf("    Error : Can't write Object file '%s' data (%d bytes / %d bytes).\n", path.c_str(),
                            static_cast<int>(written), static_cast<int>(length));
    report_diagnostic(severity::error,
                      diagnostic_of_run(str_printf("cannot write Object file '%s' data (%d bytes / %d bytes)",
                                                   path.c_str(), static_cast<int>(written), static_cast<int>(length))));
}

// Creates the file with the given bytes; prints the creation line and the
// creation error. Returns the bytes written, or -1.
int64_t create_object_file(const std::string& path, std::string_view bytes, const omf_project& project) {
    console() << str_printf("     => Creating Object file '%s'\n", path.c_str());
    if (is_project_source(path, project)) {
        console() << str_printf("    Error : Can't create Object file '%s' over a source file.\n", path.c_str());
        report_diagnostic(severity::error, diagnostic_of_run(str_printf(
                                               "cannot create Object file '%s' over a source file", path.c_str())));
        return -1;
    }
    int64_t written = write_whole_file(path, bytes, false);
    if (written < 0) {
        console() << str_printf("    Error : Can't create Object file '%s'.\n", path.c_str());
        report_diagnostic(severity::error,
                          diagnostic_of_run(str_printf("cannot create Object file '%s'", path.c_str())));
    }
    return written;
}

}  // namespace

// Fills an empty `output_name` from the master file's name first.
int write_binary_file(const std::string& output_folder, omf_segment& segment, omf_project& project) {
    if (segment.output_name.empty()) segment.output_name = default_output_name(segment);
    std::string path = output_folder + segment.output_name;
    std::string_view bytes = object_bytes(segment);
    int64_t written = create_object_file(path, bytes, project);
    if (written < 0) return 1;
    bool complete = written == segment.object_length;
    if (!complete) report_short_write(path, written, segment.object_length);
    write_file_information(output_folder, segment.output_name, project);
    return complete ? 0 : 1;
}

namespace {

// Writes the output file at `file_position` from its segments, in list
// order, up to the first whose code is short. A short write is reported
// against the segment it stopped in.
int write_file_of_segments(const std::string& output_folder, int file_position,
                           const std::vector<const omf_segment*>& segments, omf_project& project) {
    std::string file_name;
    if (file_position >= 0 && static_cast<size_t>(file_position) < project.file_names.size())
        file_name = project.file_names[static_cast<size_t>(file_position)];
    std::string path = output_folder + file_name;

    std::vector<const omf_segment*> members;
    std::string bytes;
    for (const omf_segment* segment : segments) {
        members.push_back(segment);
        std::string_view part = object_bytes(*segment);
        bytes.append(part);
        if (static_cast<int64_t>(part.size()) != segment->object_length) break;
    }

    int64_t written = create_object_file(path, bytes, project);
    if (written < 0) return 1;
    int result = 0;
    int64_t start = 0;
    for (const omf_segment* segment : members) {
        int64_t end = start + segment->object_length;
        if (written < end) {
            report_short_write(path, std::max<int64_t>(written - start, 0), segment->object_length);
            result = 1;
            break;
        }
        start = end;
    }
    write_file_information(output_folder, file_name, project);
    return result;
}

}  // namespace

// The segments whose `file_index` is `file_position` + 1 follow each other in
// list order.
int write_named_binary_file(const std::string& output_folder, int file_position, omf_project& project) {
    std::vector<const omf_segment*> segments;
    for (const auto& segment : project.segments)
        if (segment->file_index == file_position + 1) segments.push_back(segment.get());
    return write_file_of_segments(output_folder, file_position, segments, project);
}

// The segments are sorted out to their files in one walk.
int write_named_binary_files(const std::string& output_folder, omf_project& project) {
    const size_t count = static_cast<size_t>(std::max(project.file_count, 0));
    std::vector<std::vector<const omf_segment*>> segments(count);
    for (const auto& segment : project.segments)
        if (segment->file_index >= 1 && static_cast<size_t>(segment->file_index) <= count)
            segments[static_cast<size_t>(segment->file_index - 1)].push_back(segment.get());
    int failed = 0;
    for (size_t i = 0; i < count; ++i)
        failed |= write_file_of_segments(output_folder, static_cast<int>(i), segments[i], project);
    return failed;
}
