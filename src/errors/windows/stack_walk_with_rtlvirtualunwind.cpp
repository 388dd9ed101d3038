// The stack walk on Windows: the system's unwinder over each module's unwind tables
// (RtlLookupFunctionEntry, RtlVirtualUnwind) on a copy of the raise context, keeping each
// frame's program counter and its function's entry point.  Under Wine it costs microseconds
// where StackWalk64, reading the stack through the debug-help library, costs milliseconds.
#include "errors/platform.h"

#include <cxxabi.h>

#include <algorithm>
#include <exception>
#include <iterator>

#include "errors/windows/raise_context.h"

namespace vantrel::errors {
namespace {

// Deeper than any real stack: a corrupt one cannot keep the walk going.
constexpr std::size_t most_frames = std::size_t{1} << 16;

std::uintptr_t address_of(auto *function) { return reinterpret_cast<std::uintptr_t>(function); }

}  // namespace

// This module carries its own C++ runtime (libstdc++ is linked in), so its throws go through
// its own copies of the throw routines.
bool is_throw_routine(std::uintptr_t function) noexcept {
    static const std::uintptr_t routines[] = {
        address_of(&__cxxabiv1::__cxa_throw),
        address_of(&__cxxabiv1::__cxa_rethrow),
        address_of(&std::rethrow_exception),
    };
    return std::find(std::begin(routines), std::end(routines), function) != std::end(routines);
}

// The walk starts in the system's raise, below libgcc's frames and the throw routine.  A return
// address points after its call, hence the - 1.
std::size_t walk_stack(const RaiseContext *raise, WalkedFrame *frames, std::size_t room) noexcept {
    if (!raise) {
        return 0;
    }
    CONTEXT context = *raise->registers;
    std::size_t depth = 0;
    for (; depth < most_frames && context.Rip != 0; ++depth) {
        DWORD64 image_base = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
        if (depth < room) {
            frames[depth] = {function ? image_base + function->BeginAddress : 0, context.Rip - 1};
        }
        if (!function) {
            // A leaf function: its return address is on top of the stack.
            context.Rip = *reinterpret_cast<const DWORD64 *>(context.Rsp);
            context.Rsp += sizeof(DWORD64);
            continue;
        }
        void *handler_data = nullptr;
        DWORD64 establisher_frame = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context, &handler_data,
                         &establisher_frame, nullptr);
    }
    return depth;
}

}  // namespace vantrel::errors
