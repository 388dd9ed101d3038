// What a platform provides to the error reporting: every function declared here is defined once
// for each platform, in errors/<platform>/, whose files the build chooses
// (cmake/<platform>/platform.cmake).  The shared code calls these; they call no shared code back,
// but the task handed to run_on_large_stack.  The platform's one way in is its personality
// wrapper, which calls capture_hook.h.
#pragma once

#include <unwind.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The exported name of the entry point `name` that the modules of one build share, as a string
// literal.  The modules built together export the same entry points under names that carry the
// build's tag (VANTREL_BUILD_TAG, a digest that the build makes of errors/' sources, the
// compiler and the options that change what the modules pass each other), and each calls the
// entry point of the first of them loaded: all agree on it, and modules of another build, whose
// names differ, never call into each other.
#define VANTREL_PROCESS_WIDE_NAME(name) "vantrel_" name "_" VANTREL_BUILD_TAG

namespace vantrel::errors {

// ---- The capture, inside the unwinder: nothing here throws or allocates.

// Where the unwinder noted the frame of the handler it found for `exception`, as the platform's
// personality wrapper gives `here` to capture(): a frame further out has a higher address.
std::uintptr_t handler_frame(const _Unwind_Exception &exception) noexcept;

// What the platform's capture knows of where the exception was raised, for a walk that cannot
// start from the calling thread's own registers (errors/windows/raise_context.h).  The Linux
// walk needs none: it is null there.
struct RaiseContext;

// A frame of a walk: the entry point of its function (0 where the walk knows none) and an
// address inside its call instruction.
struct WalkedFrame {
    std::uintptr_t function;
    std::uintptr_t address;
};

// Walks the stack of the exception being raised, innermost first, starting in the walk itself,
// and writes its first `room` frames to `frames`.  Returns how many frames the stack has: more
// than `room`, and the caller walks again with more.
std::size_t walk_stack(const RaiseContext *raise, WalkedFrame *frames, std::size_t room) noexcept;

// Whether `function` is the entry point of a throw routine (__cxa_throw, __cxa_rethrow,
// std::rethrow_exception) as this module's throws reach it.
bool is_throw_routine(std::uintptr_t function) noexcept;

// ---- The loaded objects and their lines, for the line lookup, which calls in here under its
// lock; read_source_lines on a large stack.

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

// Appends the lines of the code at `address` in `object` (which has no line table), innermost
// first, as look_up_source_lines gives them.  Returns false when the object's file could not be
// read: nothing is to be remembered for it then.  May throw std::bad_alloc.
bool read_source_lines(const LoadedObject &object, std::uintptr_t address, std::vector<FoundLine> &lines);

// Lets go of what was read of an object that is no longer loaded.
void forget_object(const LoadedObject &object) noexcept;

// Lets the pages of the object files read so far go: they are read again when needed, and
// need not stay in the process's resident memory between errors.
void release_file_pages() noexcept;

// ---- A large stack, for work whose stack use the caller cannot bound (reading other objects'
// lines needs well over 100 KiB), whatever the size of the calling thread's own.

inline constexpr std::size_t large_stack_size = std::size_t{8} << 20;

// Runs `task(context)` to its end on a stack of large_stack_size bytes and returns whether it
// ran.  `task` must not throw.
bool run_on_large_stack(void (*task)(void *), void *context) noexcept;

// ---- The process's modules of this build.

// The address of the symbol `name` in the first loaded object that exports it, or null.
void *first_loaded_export(const char *name) noexcept;

}  // namespace vantrel::errors
