// Placeholder bodies until the current-address code lands.
#include "expr/current_address.h"

int replace_asterisk_lines(omf_segment&) { return 0; }
