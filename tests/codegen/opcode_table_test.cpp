// The opcode table against reference bytes of another 65816 assembler
// (tests/codegen/opcode_reference.txt, one row per instruction and mode).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "codegen/opcode_table.h"
#include "source/classify.h"
#include "source/vocabulary.h"
#include "store/store.h"

namespace {

using am = address_mode;

// Translates the mode names of the reference file. The map is built on the first call and then
// shared; the reader looks names up with at(), so an unknown one throws and is not silently added.
const std::map<std::string, am>& mode_names() {
    static const std::map<std::string, am> names{
        {"implied", am::implied},
        {"absolute", am::absolute},
        {"absolute_indexed_indirect", am::absolute_indexed_indirect},
        {"absolute_x", am::absolute_x},
        {"absolute_y", am::absolute_y},
        {"absolute_indirect", am::absolute_indirect},
        {"absolute_indirect_long", am::absolute_indirect_long},
        {"long", am::long_},
        {"long_x", am::long_x},
        {"direct", am::direct},
        {"direct_x", am::direct_x},
        {"direct_y", am::direct_y},
        {"direct_indirect", am::direct_indirect},
        {"direct_indirect_long", am::direct_indirect_long},
        {"direct_indexed_indirect", am::direct_indexed_indirect},
        {"direct_indirect_indexed", am::direct_indirect_indexed},
        {"direct_indirect_long_indexed", am::direct_indirect_long_indexed},
        {"immediate_8", am::immediate_8},
        {"immediate_16", am::immediate_16},
        {"relative_8", am::relative_8},
        {"relative_16", am::relative_16},
        {"stack_relative_indirect_indexed", am::stack_relative_indirect_indexed},
        {"stack_relative", am::stack_relative},
        {"block_move", am::block_move},
    };
    return names;
}

using reference_key = std::pair<std::string, am>;

// Reads one row per instruction and mode: mnemonic, mode name, then the bytes in hexadecimal. A
// file that cannot be opened gives an empty map, and a repeated key replaces the earlier row; the
// caller's check on the number of rows catches both.
std::map<reference_key, std::vector<int>> load_reference() {
    std::ifstream in(std::string(ASM816_TEST_DATA) + "/codegen/opcode_reference.txt");
    std::map<reference_key, std::vector<int>> rows;
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        std::string mnemonic, mode;
        fields >> mnemonic >> mode;
        std::vector<int> bytes;
        for (std::string b; fields >> b;) bytes.push_back(std::stoi(b, nullptr, 16));
        rows[{mnemonic, mode_names().at(mode)}] = bytes;
    }
    return rows;
}

// The processor instruction a mnemonic of the vocabulary stands for.
std::string base_mnemonic(std::string_view m) {
    if (m == "BLT") return "BCC";
    if (m == "BGE") return "BCS";
    // JML has three letters, so the rule for a trailing 'L' below would not reach it.
    if (m == "JML" || m == "JMPL") return "JMP";
    // The length test matters: LDAL loses its 'L' and becomes LDA, while ASL, ROL and BRL keep
    // theirs because it is part of the name.
    if (m.size() == 4 && m.back() == 'L') return std::string(m.substr(0, 3));
    return std::string(m);
}

TEST(OpcodeTable, EveryEntryEncodesAsTheReferenceAssemblerDoes) {
    auto reference = load_reference();
    ASSERT_EQ(reference.size(), 270u);
    std::set<reference_key> used;
    for (const opcode_entry& e : opcode_entries()) {
        std::string mnemonic(e.mnemonic);
        // The processor's WDM takes a signature byte; the one-byte form is ours.
        if (mnemonic == "WDM" && e.decoded == am::implied) {
            // This form has no row to compare with, so its byte and size are checked here and the
            // look-up is skipped.
            EXPECT_EQ(e.opcode, 0x42);
            EXPECT_EQ(e.size, 1);
            continue;
        }
        // The key uses the stored mode, the one that is really encoded. LDA decoded as direct_y is
        // stored as absolute_y, so it is checked against the absolute_y row, and several entries
        // may share one row.
        reference_key key{base_mnemonic(mnemonic), e.stored};
        auto row = reference.find(key);
        // This has to stop the test, because the lines below read through the iterator.
        ASSERT_NE(row, reference.end()) << mnemonic << " stored mode " << mode_number(e.stored);
        EXPECT_EQ(e.opcode, row->second[0]) << mnemonic << " decoded " << mode_number(e.decoded);
        EXPECT_EQ(e.size, row->second.size()) << mnemonic << " decoded " << mode_number(e.decoded);
        used.insert(key);
    }
    // The opposite direction: a reference row that no entry led to is an instruction the assembler
    // could not produce.
    for (const auto& [key, bytes] : reference)
        EXPECT_TRUE(used.count(key)) << key.first << " mode " << mode_number(key.second) << " is not reachable";

    std::set<int> opcodes;
    for (const auto& [key, bytes] : reference) opcodes.insert(bytes[0]);
    // The 270 rows cover each of the 256 opcode bytes. Some rows share a byte, such as LDA
    // immediate with 8 and with 16 bits, both A9.
    EXPECT_EQ(opcodes.size(), 256u);
}

// Every mnemonic that classification accepts as Code has entries.
TEST(OpcodeTable, EveryMnemonicOfTheVocabularyHasEntries) {
    omf_segment segment;
    build_vocabulary(segment);
    ASSERT_EQ(table_count(segment.tab_opcode), 103);
    std::set<std::string_view> mnemonics;
    for (const opcode_entry& e : opcode_entries()) mnemonics.insert(e.mnemonic);
    // Tables are numbered from 1, so the last index equals the count.
    for (int64_t i = 1; i <= table_count(segment.tab_opcode); ++i) {
        const std::string& name = table_get(segment.tab_opcode, i)->name;
        EXPECT_TRUE(mnemonics.count(name)) << name;
    }
    // The loop shows that the vocabulary's names are in the table; the equal count shows that the
    // table has no mnemonic beyond them.
    EXPECT_EQ(mnemonics.size(), 103u);
}

TEST(OpcodeTable, LookupFoldsCaseAndRefusesMissingForms) {
    const opcode_entry* e = find_opcode("lda", am::immediate_16);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->opcode, 0xA9);
    EXPECT_EQ(e->size, 3);
    // A form the processor lacks gives a null pointer, not a near match: there is no immediate
    // store, and "LDALX" is no mnemonic.
    EXPECT_EQ(find_opcode("STA", am::immediate_8), nullptr);
    EXPECT_EQ(find_opcode("STZ", am::absolute_indirect), nullptr);
    EXPECT_EQ(find_opcode("STY", am::absolute_y), nullptr);
    EXPECT_EQ(find_opcode("BRK", am::immediate_16), nullptr);
    EXPECT_EQ(find_opcode("ASL", am::long_), nullptr);
    EXPECT_EQ(find_opcode("LDALX", am::long_), nullptr);
    EXPECT_EQ(find_opcode("", am::implied), nullptr);
}

// The look-up reaches every entry of the table, in either case, and nothing
// near it: a prefix, a longer name or a name with a NUL.
TEST(OpcodeTable, LookupFindsEveryEntryAndOnlyIt) {
    for (const opcode_entry& e : opcode_entries()) {
        std::string lower(e.mnemonic);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Addresses are compared, not contents. The look-up must return the table's own entry, and
        // no two entries may share both mnemonic and decoded mode, or one of them could never be
        // found.
        EXPECT_EQ(find_opcode(e.mnemonic, e.decoded), &e) << e.mnemonic;
        EXPECT_EQ(find_opcode(lower, e.decoded), &e) << lower;
        EXPECT_EQ(find_opcode(e.mnemonic.substr(0, 2), e.decoded), nullptr) << e.mnemonic;
        // The added NUL makes the name one character longer. A comparison that stopped at the
        // terminator would take it for the plain mnemonic.
        EXPECT_EQ(find_opcode(std::string(e.mnemonic) + std::string(1, '\0'), e.decoded), nullptr) << e.mnemonic;
    }
    // The low byte of this mode number equals that of absolute, so a look-up that cut the mode
    // down to one byte would wrongly find LDA.
    EXPECT_EQ(find_opcode("LDA", static_cast<am>(0x100 + static_cast<int>(am::absolute))), nullptr);
}

// The look-up by op id answers what the look-up by name answers, for every
// word and every mode number (the absent pairs and the unused 23 too);
// words that are no mnemonic find nothing.
TEST(OpcodeTable, LookupByIdAgreesWithLookupByName) {
    // The loop ends at pmc_chevrons, so a word placed after it in the enumeration would not be
    // covered.
    for (int id = 0; id <= static_cast<int>(op_id::pmc_chevrons); ++id) {
        const op_id word = static_cast<op_id>(id);
        const std::string name(word_name(word));
        for (int mode = -1; mode <= 26; ++mode) {
            // An id without a text is expected to find nothing, and the look-up by name is not
            // asked.
            const opcode_entry* by_name = name.empty() ? nullptr : find_opcode(name, static_cast<am>(mode));
            EXPECT_EQ(find_opcode(word, static_cast<am>(mode)), by_name) << name << " " << mode;
        }
    }
    // Two look-ups that both found nothing would agree all through the loop; this known pair shows
    // that the one by id does find entries.
    EXPECT_EQ(find_opcode(op_id::lda, am::immediate_16)->opcode, 0xA9);
    EXPECT_EQ(find_opcode(op_id::org, am::absolute), nullptr);
}

// Stored-mode arrows: what a decoded form becomes.
TEST(OpcodeTable, PromotedAndDemotedForms) {
    struct row {
        const char* mnemonic;
        am decoded;
        int opcode, size;
        am stored;
    };
    // A form that an instruction lacks becomes one that it has, and the size follows the stored
    // form. LDA has no direct,Y, so it grows to the three bytes of absolute,Y; ADC has no absolute
    // indirect, so it shrinks to the two of direct indirect. The same written form can differ by
    // mnemonic: absolute_indirect gives 6C-style jumps only for JMP, while JML turns it into DC,
    // the long one.
    const row rows[] = {
        {"LDA", am::direct_y, 0xB9, 3, am::absolute_y},
        {"STAL", am::absolute_indirect, 0x92, 2, am::direct_indirect},
        {"LDA", am::absolute_indirect_long, 0xA7, 2, am::direct_indirect_long},
        {"ADC", am::absolute_indirect, 0x72, 2, am::direct_indirect},
        {"SBC", am::absolute_indirect_long, 0xE7, 2, am::direct_indirect_long},
        {"CMP", am::absolute_indexed_indirect, 0xC1, 2, am::direct_indexed_indirect},
        {"STX", am::absolute_y, 0x96, 2, am::direct_y},
        {"STY", am::absolute_x, 0x94, 2, am::direct_x},
        {"PEI", am::absolute_indirect, 0xD4, 2, am::direct_indirect},
        {"ROL", am::long_, 0x2E, 3, am::absolute},
        {"LDX", am::long_, 0xAE, 3, am::absolute},
        {"JMP", am::direct, 0x4C, 3, am::absolute},
        {"JMP", am::direct_indirect, 0x6C, 3, am::absolute_indirect},
        {"JMP", am::direct_indexed_indirect, 0x7C, 3, am::absolute_indexed_indirect},
        {"JMP", am::direct_indirect_long, 0xDC, 3, am::absolute_indirect_long},
        {"JML", am::absolute_indirect, 0xDC, 3, am::absolute_indirect_long},
        {"JMPL", am::absolute_indirect, 0xDC, 3, am::absolute_indirect_long},
        {"JML", am::long_, 0x5C, 4, am::long_},
        {"JSR", am::direct_indexed_indirect, 0xFC, 3, am::absolute_indexed_indirect},
        {"JSL", am::absolute, 0x22, 4, am::long_},
        {"PEA", am::immediate_8, 0xF4, 3, am::absolute},
        {"PEI", am::direct, 0xD4, 2, am::direct_indirect},
        {"PER", am::immediate_16, 0x62, 3, am::relative_16},
        {"SEP", am::immediate_16, 0xE2, 2, am::immediate_8},
        {"COP", am::direct, 0x02, 2, am::immediate_8},
        {"BGE", am::absolute, 0xB0, 2, am::relative_8},
        {"BRL", am::absolute, 0x82, 3, am::relative_16},
    };
    for (const row& r : rows) {
        const opcode_entry* e = find_opcode(r.mnemonic, r.decoded);
        // A missing entry must end the test here, since the checks below read through the pointer.
        ASSERT_NE(e, nullptr) << r.mnemonic;
        EXPECT_EQ(e->opcode, r.opcode) << r.mnemonic;
        EXPECT_EQ(e->size, r.size) << r.mnemonic;
        EXPECT_EQ(e->stored, r.stored) << r.mnemonic;
    }
}

}  // namespace
