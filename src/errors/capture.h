// The capture: the stack of a C++ exception, walked where this module's own code is about to
// catch it, before any unwinding (errors/capture_hook.h), and handed to the translation.
#pragma once

#include <exception>

#include "errors/stack_walk.h"

namespace vantrel::errors {

// Turns the capture on once this module has checked, with a throw of its own, that the C++
// runtime lays its exceptions out as the capture reads them.  If not, the capture stays off:
// errors are still translated, without frame lines.  Returns whether it is on.
bool start_capture() noexcept;

// Moves the frames captured on this thread for the throw of `exception` into `frames`, and
// forgets them; `frames` is left empty when there are none.
void take_frames(const std::exception_ptr &exception, Frames &frames) noexcept;

}  // namespace vantrel::errors
