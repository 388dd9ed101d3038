// The reader of a module's own line table (errors/line_table_format.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "errors/line_lookup.h"

namespace vantrel::errors {

// Appends the lines that `table` holds for the code at `address` (counted from the module's
// base); the file names point into the table.  A table of another format, or one that does not
// hold its own bounds, gives nothing.
void append_table_lines(const std::byte *table, std::uintptr_t address, std::vector<SourceLine> &lines);

}  // namespace vantrel::errors
