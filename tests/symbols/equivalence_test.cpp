#include <vector>

#include "chain_fixture.h"
#include "store/message.h"
#include "symbols/symbol_tables.h"

namespace {

using equivalences = chain_fixture;

std::string value_of(omf_segment& segment, const std::string& name) {
    const equivalence* entry = table_find(segment.tab_equivalence, name);
    return entry ? entry->value : "<none>";
}

TEST_F(equivalences, values_are_rewritten_with_braces) {
    add("A", "EQU", "B+1", line_type::equivalence);
    add("B", "EQU", "2 * C", line_type::equivalence);
    add("C", "=", "3", line_type::equivalence);
    add("", "EQU", "9", line_type::equivalence);
    add("OFF", "EQU", "7", line_type::equivalence)->active = 0;
    build_equivalence_table(segment);

    EXPECT_EQ(3, table_count(segment.tab_equivalence));
    EXPECT_EQ("{2*{3}}+1", value_of(segment, "A"));
    EXPECT_EQ("2*{3}", value_of(segment, "B"));
    EXPECT_EQ("3", value_of(segment, "C"));
    EXPECT_EQ(segment.tab_equivalence.entries[0]->line, master->first_line);
}

// Once a pass has replaced a name, the later entries of the pass take their
// rebuilt text too, which loses the blanks between elements.
TEST_F(equivalences, later_entries_of_a_changing_pass_are_rebuilt) {
    add("A", "EQU", "B", line_type::equivalence);
    add("B", "EQU", "1", line_type::equivalence);
    add("C", "EQU", "4 + 5", line_type::equivalence);
    build_equivalence_table(segment);
    EXPECT_EQ("{1}", value_of(segment, "A"));
    EXPECT_EQ("4+5", value_of(segment, "C"));
}

TEST_F(equivalences, a_second_run_adds_only_new_lines) {
    add("A", "EQU", "B", line_type::equivalence);
    add("B", "EQU", "1", line_type::equivalence);
    build_equivalence_table(segment);
    add("D", "EQU", "A*2", line_type::equivalence);
    build_equivalence_table(segment);
    EXPECT_EQ(3, table_count(segment.tab_equivalence));
    EXPECT_EQ("{{1}}*2", value_of(segment, "D"));

    // A line whose label changed since is a new name of the table.
    master->first_line->label = "A2";
    build_equivalence_table(segment);
    EXPECT_EQ(4, table_count(segment.tab_equivalence));
    EXPECT_EQ("{1}", value_of(segment, "A2"));
    EXPECT_EQ("{1}", value_of(segment, "A"));
}

TEST_F(equivalences, recursion_stops_the_run) {
    struct named_case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> definitions;
    };
    for (const named_case& c : std::vector<named_case>{
             {"two names", {{"X", "Y"}, {"Y", "X"}}},
             {"itself", {{"SELF", "SELF+1"}}},
             {"three names", {{"P", "Q+1"}, {"Q", "R*2"}, {"R", "P"}}},
         }) {
        SCOPED_TRACE(c.what);
        table_free(segment.tab_equivalence);
        for (const auto& [name, value] : c.definitions) add(name, "EQU", value, line_type::equivalence);
        EXPECT_EQ("Recursivity detected in Equivalence replacement",
                  raised([&] { build_equivalence_table(segment); }));
        restart_chain();
    }
}

// A deep chain that is not circular resolves: each pass reads the values
// already rewritten earlier in the same pass, so few passes are needed.
TEST_F(equivalences, a_long_chain_is_not_recursion) {
    for (int i = 1; i <= 12; ++i)
        add(str_printf("E%02d", i), "EQU", i < 12 ? str_printf("E%02d+1", i + 1) : "1", line_type::equivalence);
    build_equivalence_table(segment);
    EXPECT_EQ("{{1}+1}+1", value_of(segment, "E10"));
    EXPECT_EQ(std::string::npos, value_of(segment, "E01").find('E'));
}

TEST_F(equivalences, a_value_that_grows_without_bound_is_refused) {
    add("X", "EQU", "Y+Y+Y+Y+Y+Y+Y+Y", line_type::equivalence);
    add("Y", "EQU", "X+X+X+X+X+X+X+X", line_type::equivalence);
    std::string message = raised([&] { build_equivalence_table(segment); });
    EXPECT_NE(std::string::npos, message.find("is longer than 65535 characters")) << message;
}

TEST_F(equivalences, operands_take_braced_values) {
    add("TWO", "EQU", "1+1", line_type::equivalence);
    source_line* lda = code("", "LDA", "#TWO*3");
    source_line* plain = code("", "LDA", "#4");
    source_line* hex = add("", "HEX", "TWO", line_type::data);
    source_line* hex_lower = add("", "hex", "TWO", line_type::data);
    source_line* off = code("", "LDA", "TWO");
    off->active = 0;
    source_line* global = add("TWO2", "ENT", "TWO", line_type::global);
    source_line* data = add("", "DA", "TWO, TWO", line_type::data);
    build_equivalence_table(segment);
    substitute_equivalences(segment);

    EXPECT_EQ("#{1+1}*3", lda->operand);
    EXPECT_EQ("#4", plain->operand);
    EXPECT_EQ("TWO", hex->operand);
    EXPECT_EQ("TWO", hex_lower->operand);
    EXPECT_EQ("TWO", off->operand);
    EXPECT_EQ("TWO", global->operand);
    EXPECT_EQ("{1+1},{1+1}", data->operand);
}

// ]NAME stays when it is a variable or a variable label; otherwise the
// name after "]" is an equivalence like any other.
TEST_F(equivalences, variables_and_variable_labels_are_kept) {
    add("COUNT", "EQU", "5", line_type::equivalence);
    add("LOOP", "EQU", "6", line_type::equivalence);
    add("OTHER", "EQU", "7", line_type::equivalence);
    add("]COUNT", "=", "3", line_type::variable);
    code("]LOOP", "DEX", "");
    source_line* variable_use = code("", "LDA", "#]COUNT");
    source_line* label_use = code("", "BNE", "]LOOP");
    source_line* other_use = code("", "LDA", "]OTHER+COUNT");
    build_equivalence_table(segment);
    auto counter = std::make_unique<variable>();
    counter->name = "]COUNT";
    table_add(segment.tab_variable, std::move(counter));
    table_sort(segment.tab_variable);

    EXPECT_EQ(0, substitute_line_equivalences(*variable_use, segment));
    EXPECT_EQ(0, substitute_line_equivalences(*label_use, segment));
    EXPECT_EQ(1, substitute_line_equivalences(*other_use, segment));
    EXPECT_EQ("#]COUNT", variable_use->operand);
    EXPECT_EQ("]LOOP", label_use->operand);
    EXPECT_EQ("]{7}+{5}", other_use->operand);
}

TEST_F(equivalences, code_and_data_labels_are_known_active_or_not) {
    code("]L", "DEX", "")->active = 0;
    add("TXT", "ASC", "'A'", line_type::data);
    add("E", "EQU", "1", line_type::equivalence);
    add("H", "", "", line_type::empty);
    code_data_labels index = collect_code_data_labels(segment);
    for (const char* name : {"]L", "TXT", "E", "H", "]l"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(is_code_or_data_label(name, segment), is_code_or_data_label(name, index));
    }
    EXPECT_EQ(1, is_code_or_data_label("]L", segment));
    EXPECT_EQ(1, is_code_or_data_label("TXT", index));
    EXPECT_EQ(0, is_code_or_data_label("E", segment));
    EXPECT_EQ(0, is_code_or_data_label("H", index));
}

TEST_F(equivalences, an_unterminated_string_stops_the_run) {
    add("Q", "EQU", "'A", line_type::equivalence);
    EXPECT_EQ("Impossible to allocate memory for 'tab_element' table",
              raised([&] { build_equivalence_table(segment); }));
    source_line* lda = code("", "LDA", "#'A");
    EXPECT_EQ("Impossible to decode Operand as element table",
              raised([&] { substitute_line_equivalences(*lda, segment); }));
}

}  // namespace

namespace {

TEST_F(equivalences, many_equivalences_stay_fast) {
    const int count = 20000;
    for (int i = 0; i < count; ++i) add("E" + std::to_string(i), "EQU", std::to_string(i), line_type::equivalence);
    for (int i = 0; i < count; ++i) code("L" + std::to_string(i), "LDA", "E" + std::to_string(i) + "+]X");
    build_equivalence_table(segment);
    substitute_equivalences(segment);
    EXPECT_EQ("{19999}+]X", last->operand);
    build_label_table(segment);
    EXPECT_EQ(0, check_duplicate_symbols(segment));
}

}  // namespace

namespace {

// Lines are substituted in order: a later line's open string is reported only
// when its turn comes, so an earlier line's error is the only message.
TEST_F(equivalences, operand_errors_come_in_line_order) {
    add("BIG", "EQU", std::string(40000, '9'), line_type::equivalence);
    source_line* first = code("", "LDA", "BIG");
    source_line* too_long = code("", "DA", "BIG+BIG");
    code("", "LDA", "#'A");
    build_equivalence_table(segment);
    std::string message = raised([&] { substitute_equivalences(segment); });
    EXPECT_EQ(0u, message.find("Operand 'BIG+BIG' is longer than 65535 characters")) << message.substr(0, 80);
    EXPECT_EQ("{" + std::string(40000, '9') + "}", first->operand);
    EXPECT_EQ("BIG+BIG", too_long->operand);
    EXPECT_EQ(std::string::npos, out.str().find("Missing String delimiter"));

    restart_chain();
    table_free(segment.tab_equivalence);
    add("ONE", "EQU", "1", line_type::equivalence);
    source_line* before = code("", "LDA", "ONE");
    code("", "LDA", "#'A");
    source_line* after = code("", "LDA", "ONE");
    build_equivalence_table(segment);
    EXPECT_EQ("Impossible to decode Operand as element table", raised([&] { substitute_equivalences(segment); }));
    EXPECT_EQ("{1}", before->operand);
    EXPECT_EQ("ONE", after->operand);
    const std::string console = out.str();
    const size_t report = console.find("Missing String delimiter");
    EXPECT_NE(std::string::npos, report);
    EXPECT_EQ(std::string::npos, console.find("Missing String delimiter", report + 1));
}

}  // namespace

namespace {

// The whole operand is cut before it is rebuilt: a string left open stops
// the run even where the names before it already make the operand too long.
TEST_F(equivalences, an_open_string_outranks_a_long_operand) {
    add("BIG", "EQU", std::string(40000, '9'), line_type::equivalence);
    source_line* line = code("", "DA", "BIG+BIG+'A");
    build_equivalence_table(segment);
    EXPECT_EQ("Impossible to decode Operand as element table", raised([&] { substitute_equivalences(segment); }));
    EXPECT_EQ("BIG+BIG+'A", line->operand);
}

// Lines that share an operand text share its outcome: rewritten (to a
// short or a long text), left as it is, or with its blanks dropped.
TEST_F(equivalences, repeated_operands_take_the_same_outcome) {
    add("ONE", "EQU", "1", line_type::equivalence);
    add("WIDE", "EQU", std::string(300, '7'), line_type::equivalence);
    const std::string wide = "{" + std::string(300, '7') + "}";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ONE,X", "{1},X"}, {"ONEX", "ONEX"},     {"ONE , 2", "{1},2"}, {"WIDE", wide},  {"ONE,X", "{1},X"},
        {"ONEX", "ONEX"},   {"ONE , 2", "{1},2"}, {"WIDE", wide},       {"ONE,X", "{1},X"},
    };
    std::vector<source_line*> lines;
    for (const auto& [operand, after] : cases) lines.push_back(code("", "LDA", operand));
    build_equivalence_table(segment);
    substitute_equivalences(segment);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].second, lines[i]->operand.view()) << i;
}

// With no equivalence at all, substitution still drops blanks between
// elements and reports a string left open; operands with neither are left
// alone. Both the single-line and the whole-chain forms.
TEST_F(equivalences, an_empty_table_only_drops_blanks_and_reports_open_strings) {
    struct case_ {
        const char* operand;
        const char* after;  // none: the run stops
        int changed;
    };
    const std::vector<case_> cases = {
        {"#]V0&$FF", "#]V0&$FF", 0},  {"1 + 2", "1+2", 1},      {"'A B',0", "'A B',0", 0},
        {"(LABEL),Y", "(LABEL),Y", 0}, {"#'A", nullptr, 0},     {"\"X\" ,2", "\"X\",2", 1},
    };
    for (const case_& c : cases) {
        for (bool whole_chain : {false, true}) {
            restart_chain();
            table_free(segment.tab_equivalence);
            source_line* line = code("", "LDA", c.operand);
            build_equivalence_table(segment);
            ASSERT_EQ(0, table_count(segment.tab_equivalence));
            auto run = [&] {
                if (whole_chain) substitute_equivalences(segment);
                else EXPECT_EQ(c.changed, substitute_line_equivalences(*line, segment)) << c.operand;
            };
            if (!c.after) {
                EXPECT_EQ("Impossible to decode Operand as element table", raised(run)) << c.operand;
                continue;
            }
            run();
            EXPECT_EQ(c.after, line->operand) << c.operand << (whole_chain ? " (chain)" : " (line)");
        }
    }
}

// A second run given what the first learnt leaves every operand as a run
// without it would: the lines the first found clean are stepped over only
// while the table holds the same names, and lines added since are looked at.
TEST_F(equivalences, a_second_run_with_a_memo_matches_one_without) {
    struct case_ {
        const char* what;
        const char* late_name;  // an equivalence added between the runs, or none
        const char* late_value;
    };
    for (const case_& c : {case_{"same names", nullptr, nullptr}, case_{"a new name", "LATE", "9"},
                           case_{"a new value of a name", "ONE", "2"}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> outcomes[2];
        for (bool with_memo : {false, true}) {
            restart_chain();
            table_free(segment.tab_equivalence);
            add("ONE", "EQU", "1", line_type::equivalence);
            for (const char* operand : {"ONE,X", "LATE+1", "#'ONE'", "ONE + LATE", "]ONE", "(LABEL),Y"})
                code("", "LDA", operand);
            substitution_memo memo;
            build_equivalence_table(segment);
            with_memo ? substitute_equivalences(segment, memo) : substitute_equivalences(segment);
            if (c.late_name) add(c.late_name, "EQU", c.late_value, line_type::equivalence);
            code("", "LDA", "LATE,ONE");
            table_free(segment.tab_equivalence);
            build_equivalence_table(segment);
            with_memo ? substitute_equivalences(segment, memo) : substitute_equivalences(segment);
            for (source_line* line = master->first_line; line; line = line->next)
                outcomes[with_memo].push_back(std::string(line->operand.view()));
        }
        EXPECT_EQ(outcomes[0], outcomes[1]);
        if (c.late_name && std::string(c.late_name) == "LATE") {
            EXPECT_EQ("{9}+1", outcomes[1][2]);
        }
    }
}

}  // namespace
