// The line lookup: code addresses to the source files and lines recorded at build time.
#pragma once

#include <string_view>
#include <vector>

#include "errors/stack_walk.h"

namespace vantrel::errors {

struct SourceLine {
    std::string_view file;  // kept for the life of the process
    int line;
};

// Appends the source lines of `frames`, innermost first: for each frame, the line of its code,
// then, where that code was inlined, the line of each call it was inlined at, out to the
// function that holds it.  Frames without line information give none.  Safe on any thread,
// whatever its stack size; one lookup serves every module of this build in the process.
void look_up_source_lines(const Frames &frames, std::vector<SourceLine> &lines);

}  // namespace vantrel::errors
