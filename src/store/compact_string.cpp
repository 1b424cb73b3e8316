/*
 * Prints a text by its stored size, not by its NUL.
 */
#include "store/compact_string.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const compact_string& text) { return out << text.view(); }
