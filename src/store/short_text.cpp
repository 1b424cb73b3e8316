/*
 * Streams a short text by its stored size; a full one has no NUL.
 */
#include "store/short_text.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const short_text& text) { return out << text.view(); }
