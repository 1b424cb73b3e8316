#include "link/link_needs.h"

#include <unordered_map>

#include "store/store.h"

bool later_outputs_read_lines(const omf_project& project, const parameter& param, int verbosity) {
    return verbosity == 1 || !param.symbol_file.empty() ||
           (project.binary_output && (project.rom_input || project.rom_output));
}

namespace {

struct kept_lines {
    std::unordered_map<const source_file*, source_file*> files;
    std::unordered_map<const source_line*, source_line*> lines;
    source_file* owner = nullptr;  // holds every kept line
};

// The copy of a line, made once however many records point at it; none
// for none.
source_line* keep(kept_lines& kept, const source_line* line) {
    if (!line) return nullptr;
    auto [at, added] = kept.lines.try_emplace(line, nullptr);
    if (!added) return at->second;
    source_line* copy = kept.owner->owned_lines.add();
    copy->file = line->file ? kept.files.at(line->file) : nullptr;
    copy->line_number = line->line_number;
    copy->type = line->type;
    copy->active = line->active;
    copy->from_local_label = line->from_local_label;
    copy->address = line->address;
    copy->bank = line->bank;
    // Texts of their own, made past the segment's chunks, which go with it.
    copy->opcode = line->opcode.view();
    copy->op = line->op;
    copy->operand = line->operand.view();
    at->second = copy;
    return copy;
}

// Every line the records point at lies in a file of the segment.
bool owns_every_line(const omf_segment& segment, const kept_lines& kept) {
    auto owned = [&](const source_line* line) { return !line || !line->file || kept.files.count(line->file); };
    for (const auto& entry : segment.tab_label.entries)
        if (entry->global && !owned(entry->line)) return false;
    for (const auto& entry : segment.tab_external.entries)
        if (!owned(entry->line)) return false;
    for (const auto& record : segment.relocations)
        if (!owned(record->line)) return false;
    return true;
}

}  // namespace

void release_segment_lines(omf_segment& segment) {
    kept_lines kept;
    std::vector<std::unique_ptr<source_file>> files;
    for (const auto& file : segment.source_files) {
        auto copy = std::make_unique<source_file>();
        copy->path = file->path;
        copy->name = file->name;
        copy->number = file->number;
        copy->line_count = file->line_count;
        kept.files.emplace(file.get(), copy.get());
        files.push_back(std::move(copy));
    }
    if (files.empty() || !owns_every_line(segment, kept)) return;
    kept.owner = files.front().get();
    const size_t texts_end = line_texts.seal();

    // Every copy is made before any record is changed: should memory run
    // out, the segment is still whole for the error listing.
    for (const auto& entry : segment.tab_label.entries)
        if (entry->global) keep(kept, entry->line);
    for (const auto& entry : segment.tab_external.entries) keep(kept, entry->line);
    for (const auto& record : segment.relocations) keep(kept, record->line);

    auto copy_of = [&](const source_line* line) { return line ? kept.lines.at(line) : nullptr; };
    for (auto& entry : segment.tab_label.entries) entry->line = entry->global ? copy_of(entry->line) : nullptr;
    for (auto& entry : segment.tab_external.entries) entry->line = copy_of(entry->line);
    for (auto& record : segment.relocations) {
        record->line = copy_of(record->line);
        record->line_bytes = nullptr;  // the line's own bytes are only listed
    }
    table_free(segment.tab_macro);
    table_free(segment.tab_variable);
    table_free(segment.tab_equivalence);
    table_free(segment.tab_global);
    segment.source_files = std::move(files);
    // Nothing left views the texts of the segment's lines.
    line_texts.release_slots(segment.first_text_slot, texts_end);
}
