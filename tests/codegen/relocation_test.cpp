// Relocation records: list order, block-move banks and the listing column.
#include <gtest/gtest.h>

#include "codegen/encode.h"
#include "expr/expression.h"
#include "store/store.h"

namespace {

// add_relocation takes no segment argument; it files records in the current one. Each test that
// adds records therefore declares a guard first, and the destructor clears the pointer even when
// an ASSERT returns early, so it never outlives the segment.
struct current_segment_guard {
    omf_segment segment;
    current_segment_guard() { set_current_segment(&segment); }
    ~current_segment_guard() { set_current_segment(nullptr); }
};

TEST(Relocation, RecordsStayInAscendingOffsetOrderAfterEqualOffsets) {
    current_segment_guard guard;
    // value tags the order of arrival
    const uint16_t offsets[] = {0x0010, 0x0020, 0x0005, 0x0020, 0x0010, 0x0015, 0xFFFF, 0x0005, 0x8000};
    uint16_t tag = 0;
    for (uint16_t offset : offsets) add_relocation(2, 0, offset, tag++, nullptr);

    auto& list = guard.segment.relocations;
    ASSERT_EQ(list.size(), std::size(offsets));
    EXPECT_EQ(guard.segment.relocation_count, static_cast<int>(std::size(offsets)));
    std::vector<std::pair<uint16_t, uint16_t>> got;
    for (const auto& r : list) got.emplace_back(r->offset, r->value);
    // Offset 0x0010 arrives with tags 0 and 4 and keeps that order, so an equal offset goes after
    // those already there. 0x8000 arrives last yet lands just before 0xFFFF: offsets compare as
    // unsigned, since a signed 16-bit comparison would put both first.
    std::vector<std::pair<uint16_t, uint16_t>> want{{0x0005, 2}, {0x0005, 7}, {0x0010, 0}, {0x0010, 4}, {0x0015, 5},
                                                    {0x0020, 1}, {0x0020, 3}, {0x8000, 8}, {0xFFFF, 6}};
    EXPECT_EQ(got, want);
}

TEST(Relocation, FieldsOfANewRecord) {
    current_segment_guard guard;
    external ext;
    relocate_address* r = add_relocation(3, -16, 0x1234, 0xABCD, &ext);
    // The list owns the record; the pointer handed back only refers to it.
    ASSERT_EQ(r, guard.segment.relocations.front().get());
    EXPECT_EQ(r->byte_count, 3);
    EXPECT_EQ(r->shift, -16);
    EXPECT_EQ(r->offset, 0x1234);
    EXPECT_EQ(r->value, 0xABCD);
    EXPECT_EQ(r->external_ref, &ext);
    EXPECT_EQ(r->pc_relative, 0);
    EXPECT_EQ(r->line, nullptr);
    EXPECT_EQ(r->done, 0);
}

TEST(BlockMove, BankOfEachOperand) {
    struct bank_case {
        int64_t source, destination;
        uint16_t banks;
    };
    // A value up to 0xFF is the bank itself; a larger one is an address whose bits 16 to 23 give
    // the bank. So 0x00FF gives 0xFF, but 0x0100 gives bank 0. The source bank goes in the high
    // byte: 0x12FF00 with 0x00FF gives 0x12FF.
    const bank_case cases[] = {
        {0x01, 0x02, 0x0102},        {0x010000, 0x030000, 0x0103}, {0x1234, 0x02, 0x0002},
        {0x12FF00, 0x00FF, 0x12FF},  {0x0100, 0x7E1234, 0x007E},   {0, 0, 0},
    };
    for (const bank_case& c : cases)
        EXPECT_EQ(block_move_banks(c.source, c.destination), c.banks) << std::hex << c.source << "," << c.destination;
}

TEST(Relocation, ListingColumn) {
    external ext;
    // One result is reused throughout, so each expectation also depends on the fields set earlier.
    expression_result r;
    r.byte_count = 2;
    EXPECT_EQ(relocation_text(r), "  2      ");
    r.byte_count = 3;
    r.external_ref = &ext;
    EXPECT_EQ(relocation_text(r), "E 3      ");
    r.byte_count = 1;
    r.shift = -8;
    EXPECT_EQ(relocation_text(r), "E 1 >> 8 ");
    r.external_ref = nullptr;
    r.shift = -16;
    EXPECT_EQ(relocation_text(r), "  1 >>16 ");
    // A shift other than the two byte selections shows none; counts of two
    // and three digits widen the column, and its size follows its text.
    r.shift = 8;
    EXPECT_EQ(relocation_text(r), "  1      ");
    r.byte_count = 12;
    EXPECT_EQ(relocation_text(r), "  12      ");
    r.byte_count = 255;
    r.shift = -8;
    EXPECT_EQ(relocation_text(r), "  255 >> 8 ");
    // These counts sit on both sides of each change in digit count, up to the largest a uint8_t
    // holds.
    for (int count : {0, 9, 10, 99, 100, 255}) {
        const relocation_column column = relocation_column::of(false, static_cast<uint8_t>(count), 0);
        EXPECT_EQ(column.text().size(), column.size()) << count;
    }
    // A default column is nine blanks, as wide as one with a one-digit count.
    const relocation_column blank;
    EXPECT_EQ(blank, "         ");
    EXPECT_EQ(9u, blank.size());
    EXPECT_EQ(blank, relocation_column{});
}

TEST(OutputName, DropsAFinalDotL) {
    EXPECT_EQ(output_name_from("prog.L"), "prog");
    EXPECT_EQ(output_name_from("PROG.l"), "PROG");
    // A name that is nothing but the suffix is kept, as dropping it would leave an empty name.
    EXPECT_EQ(output_name_from(".L"), ".L");
    EXPECT_EQ(output_name_from("a.LL"), "a.LL");
    EXPECT_EQ(output_name_from("prog"), "prog");
}

}  // namespace
