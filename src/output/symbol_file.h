// The symbol file of option --symbols: the global labels, equates and
// entries of a project as the "[labels]" section that 65816 debuggers and
// emulators load, one "BB:AAAA NAME" line per symbol, sorted by address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/records.h"

struct symbol_entry {
    uint32_t value = 0;  // 24 bits: bank and address
    std::string name;
};

// The labels (entries included) and the equates of a segment, sorted by
// value then name. Local and variable labels and the names the assembler
// makes up are left out, and so are equates whose value is not a number.
std::vector<symbol_entry> segment_symbols(omf_segment& segment);

// The file's text. Binary outputs have absolute addresses in one sorted
// list. In an OMF file addresses are relative to their segment, so each
// segment's sorted lines follow a comment line "; segment NN NAME".
std::string symbol_file_text(omf_project& project);

// Writes the text; 0, or 1 when the file cannot be written. Nothing is
// written, and 0 returned, when `path` is empty.
int write_symbol_file(const std::string& path, omf_project& project);
