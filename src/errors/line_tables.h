// What the line lookup asks of the platform: the objects the process has loaded, the line table
// that each module of this build carries, and the lines of every other object, read from its own
// file.  The line lookup calls in here under its lock; read_source_lines on a large stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::errors {

// How many objects the process has loaded and unloaded so far.  After an unload, an address
// may hold other code; after a load, an object that could not be read may now be.
struct LoaderEvents {
    std::uint64_t loads = 0;
    std::uint64_t unloads = 0;
    bool operator==(const LoaderEvents &) const = default;
};

LoaderEvents loader_events() noexcept;

// An object as the loader placed it.
struct LoadedObject {
    std::uintptr_t start = 0;  // the addresses it occupies: [start, end)
    std::uintptr_t end = 0;
    std::string identity;      // tells it from another object loaded at the same place later
    std::uintptr_t base = 0;   // what the addresses of its line table count from
    const std::byte *line_table = nullptr;  // the table of a module of this build, else null
};

// The object that holds `address`, or none.  May throw std::bad_alloc.
std::optional<LoadedObject> loaded_object_at(std::uintptr_t address);

// Every loaded object, its line table not looked for.  May throw std::bad_alloc.
std::vector<LoadedObject> loaded_objects();

struct FoundLine {
    std::string file;
    int line;
};

// Appends the lines of the code at `address` in `object` (which has no line table), as
// look_up_source_lines gives them.  Returns false when the object's file could not be read:
// nothing is to be remembered for it then.  May throw std::bad_alloc.
bool read_source_lines(const LoadedObject &object, std::uintptr_t address, std::vector<FoundLine> &lines);

// Lets go of what was read of an object that is no longer loaded.
void forget_object(const LoadedObject &object) noexcept;

// Lets the pages of the object files read so far go: they are read again when needed, and
// need not stay in the process's resident memory between errors.
void release_file_pages() noexcept;

}  // namespace vantrel::errors
