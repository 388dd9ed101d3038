// The stack walk on Linux: libgcc's unwinder, which reads the frames' call-frame
// information, so it needs no frame pointers.
#include "native/stack_walk.h"

#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <iterator>

namespace vantrel::native {
namespace {

std::uintptr_t runtime_symbol(const char *name, const char *version) {
    return reinterpret_cast<std::uintptr_t>(dlvsym(RTLD_DEFAULT, name, version));
}

// Whether the frame's function is one of the C++ runtime's own throw routines.  They are
// looked up by their symbol versions: a sanitizer's unversioned wrapper of __cxa_throw, which
// is what taking its address here would give, calls the runtime's and leaves no frame.
bool is_throw_routine(std::uintptr_t function) {
    static const std::uintptr_t routines[] = {
        runtime_symbol("__cxa_throw", "CXXABI_1.3"),
        runtime_symbol("__cxa_rethrow", "CXXABI_1.3"),
        runtime_symbol("_ZSt17rethrow_exceptionNSt15__exception_ptr13exception_ptrE", "CXXABI_1.3.3"),
    };
    return std::find(std::begin(routines), std::end(routines), function) != std::end(routines);
}

// Every frame up to and including the throw routine is the capture's own, the unwinder's or
// the runtime's; the next one threw.
struct Walk {
    Frames &frames;
    bool past_throw = false;
    bool out_of_memory = false;
};

_Unwind_Reason_Code visit(_Unwind_Context *context, void *data) {
    auto &walk = *static_cast<Walk *>(data);
    if (!walk.past_throw) {
        walk.past_throw = is_throw_routine(_Unwind_GetRegionStart(context));
        return _URC_NO_REASON;
    }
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
    if (!walk.frames.push(address)) {
        walk.out_of_memory = true;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

}  // namespace

bool walk_stack_from_throw(Frames &frames) noexcept {
    frames.clear();
    Walk walk{frames};
    _Unwind_Backtrace(&visit, &walk);
    if (walk.out_of_memory) {
        frames.clear();
        return false;
    }
    return true;
}

}  // namespace vantrel::native
