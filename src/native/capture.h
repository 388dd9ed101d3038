// The capture: the stack of a C++ exception, walked where this module's own code is about to
// catch it, before any unwinding.  Throws that no frame of this module catches are never seen,
// so the rest of the process pays nothing.
#pragma once

#include <exception>
#include <string>

namespace vantrel::native {

// Appends the frame lines captured on this thread for the exception in hand, if any, and
// forgets them: innermost first, starting at the code that threw.
void take_trace(const std::exception_ptr &exception, std::string &out);

}  // namespace vantrel::native
