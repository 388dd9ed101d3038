// The platform's reader of line information, behind the line lookup, which calls it under its
// lock and on a large stack of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::native {

// How many objects the process has loaded and unloaded so far.  After an unload, an address
// may hold other code; after a load, an object that could not be read may now be.
struct LoaderEvents {
    std::uint64_t loads = 0;
    std::uint64_t unloads = 0;
    bool operator==(const LoaderEvents &) const = default;
};

LoaderEvents loader_events() noexcept;

struct FoundLine {
    std::string file;
    int line;
};

// Appends the lines of the code at `address`, as look_up_source_lines gives them.  Returns
// false when no loaded object holds the address or its object could not be read: nothing is to
// be remembered for it then.  May throw std::bad_alloc.
bool read_source_lines(std::uintptr_t address, std::vector<FoundLine> &lines);

// Lets the pages of the object files read so far go: they are read again when needed, and
// need not stay in the process's resident memory between errors.
void release_file_pages() noexcept;

}  // namespace vantrel::native
