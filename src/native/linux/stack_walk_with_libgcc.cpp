// The stack walk on Linux: libgcc's unwinder, which reads the frames' call-frame
// information, so it needs no frame pointers.
#include "native/stack_walk.h"

#include <cxxabi.h>
#include <unwind.h>

#include <exception>

namespace vantrel::native {
namespace {

// Whether the frame's function is one through which C++ code throws.  Compared by function
// start, as the linker resolved the names for this module: where a sanitizer wraps
// __cxa_throw, that is the wrapper, and the frames between it and the unwinder go too.
bool is_throw_routine(std::uintptr_t function) {
    return function == reinterpret_cast<std::uintptr_t>(&__cxxabiv1::__cxa_throw) ||
           function == reinterpret_cast<std::uintptr_t>(&__cxxabiv1::__cxa_rethrow) ||
           function == reinterpret_cast<std::uintptr_t>(&std::rethrow_exception);
}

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
    std::uintptr_t pc = _Unwind_GetIPInfo(context, &before_instruction);
    if (pc == 0) {
        return _URC_END_OF_STACK;
    }
    // A return address points after its call; a call at a function's very end would
    // otherwise be taken for the next function.
    if (!before_instruction) {
        pc -= 1;
    }
    if (!walk.frames.push(pc)) {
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
