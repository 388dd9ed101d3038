// The stack walk on Linux: libgcc's unwinder, which reads the frames' call-frame
// information, so it needs no frame pointers.
#include "errors/platform.h"

#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <array>

namespace vantrel::errors {
namespace {

struct ThrowRoutine {
    const char *name;
    const char *version;
};

constexpr ThrowRoutine throw_routines[] = {
    {"__cxa_throw", "CXXABI_1.3"},
    {"__cxa_rethrow", "CXXABI_1.3"},
    {"_ZSt17rethrow_exceptionNSt15__exception_ptr13exception_ptrE", "CXXABI_1.3.3"},
};

// The entry points of the throw routines: the C++ runtime's own, looked up by their symbol
// versions (taking their addresses here would give a sanitizer's wrapper, which leaves no
// frame), and whatever the process binds those names to, which may forward to the runtime's
// (a crash reporter's preloaded __cxa_throw).
using Entries = std::array<std::uintptr_t, 2 * std::size(throw_routines)>;

Entries find_throw_entries() {
    Entries entries{};
    std::size_t next = 0;
    for (const ThrowRoutine &routine : throw_routines) {
        entries[next++] = reinterpret_cast<std::uintptr_t>(dlvsym(RTLD_DEFAULT, routine.name, routine.version));
        entries[next++] = reinterpret_cast<std::uintptr_t>(dlsym(RTLD_DEFAULT, routine.name));
    }
    return entries;
}

struct Walk {
    WalkedFrame *frames;
    std::size_t room;
    std::size_t count = 0;
};

_Unwind_Reason_Code visit(_Unwind_Context *context, void *data) {
    auto &walk = *static_cast<Walk *>(data);
    int before_instruction = 0;
    std::uintptr_t address = _Unwind_GetIPInfo(context, &before_instruction);
    if (address == 0) {
        return _URC_END_OF_STACK;
    }
    // A return address points after its call; a call at a function's very end would
    // otherwise be taken for the next function.
    if (!before_instruction) {
        address -= 1;
    }
    if (walk.count < walk.room) {
        walk.frames[walk.count] = {_Unwind_GetRegionStart(context), address};
    }
    ++walk.count;
    return _URC_NO_REASON;
}

}  // namespace

bool is_throw_routine(std::uintptr_t function) noexcept {
    static const Entries entries = find_throw_entries();
    return function != 0 && std::find(entries.begin(), entries.end(), function) != entries.end();
}

std::size_t walk_stack(const RaiseContext *, WalkedFrame *frames, std::size_t room) noexcept {
    Walk walk{frames, room};
    _Unwind_Backtrace(&visit, &walk);
    return walk.count;
}

}  // namespace vantrel::errors
