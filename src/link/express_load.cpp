// The ExpressLoad segment: for every other segment of the file, where its
// object bytes and relocation records lie and a copy of its header, so that
// a loader can place the segments without reading their records.
#include <exception>
#include <string>

#include "link/express_load.h"
#include "link/omf_build.h"
#include "link/omf_format.h"
#include "link/project.h"

namespace {

constexpr const char* express_name = "~ExpressLoad";

// The LCONST data; turns the other segments' LCONST and relocation offsets
// into file offsets on the way.
std::vector<uint8_t> express_data(omf_project& project, int64_t first_segment_at) {
    const size_t others = project.segments.size() - 1;
    std::vector<uint8_t> data;
    append_le(data, 0, 4);
    append_le(data, others - 1, 2);
    data.resize(data.size() + omf::express_entry_size * others, 0);
    for (size_t i = 1; i <= others; ++i)
        append_le(data, static_cast<uint16_t>(project.segments[i]->segment_number), omf::express_remap_size);

    int64_t at = first_segment_at;
    for (size_t i = 1; i <= others; ++i) {
        omf_segment& segment = *project.segments[i];
        size_t entry = omf::express_prefix_size + omf::express_entry_size * (i - 1);
        put_le(data.data() + entry, data.size() - entry, 2);
        segment.lconst_offset += at + segment.header_length;
        segment.reloc_offset += at + segment.header_length;
        append_le(data, static_cast<uint64_t>(segment.lconst_offset), 4);
        append_le(data, static_cast<uint64_t>(segment.lconst_length), 4);
        append_le(data, static_cast<uint64_t>(segment.reloc_offset), 4);
        append_le(data, static_cast<uint64_t>(segment.reloc_length), 4);
        data.insert(data.end(), segment.header_tail.begin(), segment.header_tail.begin() + segment.header_tail_length);
        at += segment.header_length + segment.body_length;
    }
    return data;
}

}  // namespace

// On failure the segment, once listed, is taken out again.
int build_express_load(omf_project& project) {
    omf_segment* listed = nullptr;
    try {
        auto made = new_segment();
        made->segment_name = std::make_unique<std::string>(express_name);
        made->load_name = std::make_unique<std::string>();
        made->segment_number = 1;
        made->kind = omf::express_kind;
        made->bank_size = 0;
        // The file keeps the name of the first segment it was to start with.
        if (!project.segments.empty()) made->output_name = project.segments.front()->output_name;
        omf_segment& segment = *made;
        project.segments.insert(project.segments.begin(), std::move(made));
        ++project.segment_count;
        listed = &segment;

        int64_t tails = 0;
        for (size_t i = 1; i < project.segments.size(); ++i) tails += project.segments[i]->header_tail_length;
        const int64_t others = static_cast<int64_t>(project.segments.size()) - 1;
        const int64_t data_length = omf::express_prefix_size +
                                    (omf::express_entry_size + omf::express_remap_size + omf::express_info_size) *
                                        others +
                                    tails;
        const int header_length = omf::counted_header_base + static_cast<int>(std::char_traits<char>::length(express_name));
        const int64_t body_length = omf::lconst_header_size + data_length + 1;

        segment.object_code = express_data(project, header_length + body_length);
        segment.object_length = data_length;
        segment.body_capacity = data_length + 1024;
        segment.body.assign(static_cast<size_t>(segment.body_capacity), 0);
        segment.body[0] = omf::record_lconst;
        put_le(segment.body.data() + 1, static_cast<uint64_t>(data_length), 4);
        std::copy(segment.object_code.begin(), segment.object_code.end(), segment.body.begin() + omf::lconst_header_size);
        segment.body[static_cast<size_t>(body_length - 1)] = omf::record_end;
        segment.body_length = body_length;
        segment.lconst_offset = omf::lconst_header_size;
        segment.lconst_length = data_length;
        build_omf_header(segment, '\0');
    } catch (const std::exception&) {
        if (listed && !project.segments.empty() && project.segments.front().get() == listed) {
            project.segments.erase(project.segments.begin());
            --project.segment_count;
        }
        return 1;
    }
    return 0;
}
