// Patching the output files of a link project into the sections of a ROM
// image. The image is read, prepared and patched in memory and written once.
#include <filesystem>
#include <optional>
#include <strings.h>
#include <vector>

#include "link/rom_patch.h"
#include "output/output_file.h"
#include "source/file_lookup.h"
#include "source/source_file.h"
#include "source/text_file.h"
#include "store/diagnostics.h"
#include "store/message.h"
#include "store/store.h"

namespace {

using bytes = std::vector<uint8_t>;

// Addresses are 24 bits; a ROM larger than the whole address space is refused.
constexpr uint64_t max_rom_size = 0x1000000;

// The path to open for a file named in the link file.
std::string open_path(const std::string& path) {
    std::string found = find_file(path);
    return found.empty() ? native_path(path) : found;
}

// The bytes of a ROM file: none when there is no file of that name; fails
// when there is one that cannot be read (a folder, no permission).
struct rom_file {
    bool failed = false;
    std::optional<bytes> content;
};

rom_file read_rom_file(const std::string& path) {
    std::string found = open_path(path);
    std::error_code error;
    if (!std::filesystem::exists(found, error)) return {};
    std::string content;
    if (std::filesystem::is_directory(found, error) || !read_whole_file(found, content)) return {true, std::nullopt};
    return {false, bytes(content.begin(), content.end())};
}

// A section whose end lies below its start covers nothing.
uint64_t section_size(const rom_section& section) {
    return section.end < section.start ? 0 : uint64_t{section.end} - section.start + 1;
}

std::string bank_address(uint32_t address) { return str_printf("%02X/%04X", address >> 16, address & 0xFFFF); }

// A stretch of consecutive addresses filled by the lines of one segment.
struct rom_run {
    uint32_t first = 0;
    uint32_t last = 0;
    bytes data;
};

// One output file being applied to its section.
struct rom_patch {
    bytes& image;
    const std::string& patch_name;
    const rom_section& section;
    uint64_t section_offset = 0;
    uint32_t org = 0;
    uint32_t end_limit = 0;  // 0xFFFFFFFF when the file has no BSZ
};

void print_truncated(const rom_patch& p, uint32_t first, uint32_t last) {
    console() << "    - Segment " << bank_address(first) << " to " << bank_address(last) << " of patch " << p.patch_name
              << " is truncated by ";
}

// Writes the part of the run that lies inside the file's limits and its
// section, saying what was clipped.
void flush_run(const rom_patch& p, const rom_run& run) {
    const rom_section& s = p.section;
    uint32_t first = run.first, last = run.last;
    if (last < s.start || first > s.end) {
        console() << str_printf("    - Segment %s to %s of patch %s is outside of ROM section %s\n",
                                bank_address(first).c_str(), bank_address(last).c_str(), p.patch_name.c_str(),
                                s.name.c_str());
        return;
    }
    if (last > p.end_limit || last > s.end) {
        print_truncated(p, first, last);
        if (p.end_limit < s.end) {
            console() << "segment's BSZ limit";
            last = p.end_limit;
        } else {
            console() << "ROM section " << s.name;
            last = s.end;
        }
        console() << " to end at " << bank_address(last) << "\n";
    }
    if (first < p.org || first < s.start) {
        print_truncated(p, first, last);
        if (p.org > s.start) {
            console() << "segment's ORG";
            first = p.org;
        } else {
            console() << "ROM section " << s.name;
            first = s.start;
        }
        console() << " to start at " << bank_address(first) << "\n";
    }
    if (last < first) {
        console() << str_printf("    o Truncated segment %s to %s of patch %s completely eliminated\n",
                                bank_address(first).c_str(), bank_address(last).c_str(), p.patch_name.c_str());
        return;
    }
    uint64_t count = uint64_t{last} - first + 1;
    uint64_t to = p.section_offset + (first - s.start);
    std::copy_n(run.data.begin() + (first - run.first), count, p.image.begin() + static_cast<int64_t>(to));
    console() << str_printf("    o Applied segment %s to %s ($%X bytes) of patch %s to ROM section %s\n",
                            bank_address(first).c_str(), bank_address(last).c_str(), static_cast<unsigned>(count),
                            p.patch_name.c_str(), s.name.c_str());
}

// Zero-filled reservations are left out so that the ROM keeps its bytes there.
bool contributes(const source_line& line) {
    if (!line.active || line.in_dum || line.size < 1) return false;
    if ((line.type == line_type::macro || line.type == line_type::directive) && line.from_source == 0) return false;
    if (line.type != line_type::code && line.type != line_type::data) return false;
    if (line.op == op_id::ds && (line.object.empty() || line.object[0] == 0)) return false;
    return true;
}

// The bytes a line puts into the ROM.
bytes line_bytes(const source_line& line) {
    bytes out(static_cast<size_t>(line.size), 0);
    if (line.type == line_type::code) {
        out[0] = line.opcode_byte;
        for (size_t i = 1; i < out.size() && i <= line.operand_bytes.size(); ++i) out[i] = line.operand_bytes[i - 1];
    } else if (line.op == op_id::chk) {
        std::fill(out.begin(), out.end(), 0xFF);
    } else {
        std::copy_n(line.object.begin(), std::min(out.size(), line.object.size()), out.begin());
    }
    return out;
}

// Builds the runs of one segment and flushes each as it closes.
void apply_segment(const rom_patch& p, omf_segment& segment) {
    std::optional<rom_run> run;
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!contributes(*line)) continue;
        uint32_t address = (static_cast<uint32_t>(line->bank) << 16) | static_cast<uint32_t>(line->address & 0xFFFF);
        if (run && address != run->last + 1) {
            flush_run(p, *run);
            run.reset();
        }
        if (!run) run = rom_run{address, address, {}};
        bytes data = line_bytes(*line);
        run->data.insert(run->data.end(), data.begin(), data.end());
        run->last = address + static_cast<uint32_t>(data.size()) - 1;
    }
    if (run) flush_run(p, *run);
}

// Every output file into the section its ROM directive names.
void apply_rom_patches(bytes& image, omf_project& project) {
    for (int i = 0; i < project.file_count; ++i) {
        const std::string& patch_name = project.file_names[static_cast<size_t>(i)];
        std::string section_name = project.file_sections[static_cast<size_t>(i)]
                                       ? *project.file_sections[static_cast<size_t>(i)]
                                       : std::string();
        const rom_section* section = nullptr;
        uint64_t offset = 0;
        for (const auto& candidate : project.rom_sections) {
            if (strcasecmp(candidate.name.c_str(), section_name.c_str()) == 0) {
                section = &candidate;
                break;
            }
            offset += section_size(candidate);
        }
        if (!section) {
            console() << str_printf("    - Unable to apply patch '%s' to ROM section '%s'; section not found.\n",
                                    patch_name.c_str(), section_name.c_str());
            continue;
        }
        rom_patch p{image, patch_name, *section, offset,
                    static_cast<uint32_t>(project.file_orgs[static_cast<size_t>(i)]),
                    static_cast<uint32_t>(project.file_ends[static_cast<size_t>(i)])};
        for (auto& segment : project.segments)
            if (segment->file_index == i + 1) apply_segment(p, *segment);
    }
}

// The ROM to patch and the bytes it starts from: a copy of the input ROM
// when one is copied over the output, otherwise the target as it is.
struct rom_target {
    std::string name;
    std::optional<bytes> content;
};

// 1 after a message when the input ROM, or an output ROM that exists,
// cannot be read: patching a blank ROM in its place would be a lie.
int choose_target(const std::string& folder, const omf_project& project, std::optional<rom_target>& target) {
    const std::string* in = project.rom_input.get();
    const std::string* out = project.rom_output.get();
    if (in && out && strcasecmp(in->c_str(), out->c_str()) != 0) {
        console() << str_printf("  + Copying ROM '%s' to ROM '%s'...\n", in->c_str(), out->c_str());
        rom_file copy = read_rom_file(folder + *in);
        if (!copy.content) {
            console() << str_printf("    Error : Can't copy ROM file '%s' to '%s'.\n", (folder + *in).c_str(),
                                    (folder + *out).c_str());
            report_diagnostic(severity::error, diagnostic_of_run(str_printf("cannot copy ROM file '%s' to '%s'",
                                                                            (folder + *in).c_str(),
                                                                            (folder + *out).c_str())));
            return 1;
        }
        note_file_read(open_path(folder + *in));
        target = rom_target{*out, std::move(copy.content)};
        return 0;
    }
    if (!in && !out) return 0;
    const std::string& name = in ? *in : *out;
    if (in)
        console() << str_printf("  + Directly updating ROM '%s'...\n", in->c_str());
    else
        console() << str_printf("  + Generating and/or updating ROM '%s'...\n", out->c_str());
    rom_file current = read_rom_file(folder + name);
    if (current.failed || (in && !current.content)) {
        console() << str_printf("    Error : Can't read ROM file '%s'.\n", (folder + name).c_str());
        report_diagnostic(severity::error,
                          diagnostic_of_run(str_printf("cannot read ROM file '%s'", (folder + name).c_str())));
        return 1;
    }
    target = rom_target{name, std::move(current.content)};
    return 0;
}

// The target must be creatable; it grows with zeros to the ROM's size.
bytes prepare_rom_image(const std::string& path, const rom_target& target, uint64_t total) {
    if (total > max_rom_size || !can_write_file(open_path(path)))
        raise_error(str_printf("Can't prepare ROM file '%s'", target.name.c_str()));
    bytes image = target.content ? *target.content : bytes();
    if (image.size() < total) image.resize(static_cast<size_t>(total), 0);
    if (!target.content)
        console() << str_printf("  + New ROM '%s' file, size set to $%lX bytes...\n", target.name.c_str(),
                                static_cast<unsigned long>(total));
    else if (target.content->size() < total)
        console() << str_printf("  + Modified ROM '%s' size now set to at least $%lX bytes...\n", target.name.c_str(),
                                static_cast<unsigned long>(total));
    else if (get_verbosity() != -1)
        console() << str_printf("  + Existing ROM '%s' size is $%lX bytes...\n", target.name.c_str(),
                                static_cast<unsigned long>(target.content->size()));
    return image;
}

}  // namespace

// The image is patched in memory and written in one go, replacing the
// target only when every byte is written.
int patch_rom_files(const std::string& output_folder, omf_project& project) {
    std::optional<rom_target> target;
    if (choose_target(output_folder, project, target) != 0) return 1;
    if (!target) return 0;
    uint64_t total = 0;
    for (const auto& section : project.rom_sections) total += section_size(section);
    const std::string path = output_folder + target->name;
    bytes image = prepare_rom_image(path, *target, total);

    console() << str_printf("  + Patching ROM '%s' ...\n", path.c_str());
    apply_rom_patches(image, project);
    std::string_view data(reinterpret_cast<const char*>(image.data()), image.size());
    if (write_whole_file(open_path(path), data, false) != static_cast<int64_t>(image.size())) {
        console() << str_printf("    Error : Can't write ROM file '%s'.\n", path.c_str());
        report_diagnostic(severity::error, diagnostic_of_run(str_printf("cannot write ROM file '%s'", path.c_str())));
        return 1;
    }
    return 0;
}
