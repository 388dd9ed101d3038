// The capture: the stack of a C++ exception, walked where this module's own code is about to
// catch it, before any unwinding.  Throws that no frame of this module catches are never seen,
// so the rest of the process pays nothing.
#pragma once

#include <cstdint>
#include <exception>

#include "errors/stack_walk.h"

namespace vantrel::errors {

struct CxaException;

// `raised`, a C++ exception, is about to be caught by a frame of this module at `here`, or on
// its way there.  A fresh throw is recorded.  A rethrow keeps the record of its first throw
// while this thread keeps it, and is recorded where it is rethrown otherwise (caught first
// outside this module, on another thread, or long ago), unless it is only a translator's look
// at the exception it handles.  A Python error carried through C++ is no native error: its
// throw is never walked.
void capture(CxaException *raised, const RaiseContext *raise, std::uintptr_t here) noexcept;

// Turns the capture on once this module has checked, with a throw of its own, that the C++
// runtime lays its exceptions out as the capture reads them.  If not, the capture stays off:
// errors are still translated, without frame lines.  Returns whether it is on.
bool start_capture() noexcept;

// Moves the frames captured on this thread for the throw of `exception` into `frames`, and
// forgets them; `frames` is left empty when there are none.
void take_frames(const std::exception_ptr &exception, Frames &frames) noexcept;

}  // namespace vantrel::errors
