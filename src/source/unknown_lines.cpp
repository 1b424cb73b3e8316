#include <ostream>

#include "source/classify.h"
#include "source/source_file.h"
#include "store/message.h"
#include "store/store.h"

int check_unknown_lines(omf_segment& segment) {
    int count = 0;
    for (source_line* line = first_line_of(segment); line; line = line->next) {
        if (!line->active || line->type != line_type::unknown) continue;
        console() << str_printf("      => [Error] Unkown line : '%s  %s  %s' in file '%s' (line %d).\n",
                                line->label.c_str(), line->opcode.c_str(), line->operand.c_str(),
                                file_name_of(*line), line->line_number);
        ++count;
    }
    return count;
}
