// The platform's one way into the error reporting: what its personality wrapper calls.  The
// wrapper is the personality routine of this module's own frames, and of those alone, so a throw
// that never reaches a frame of this module never comes here: the rest of the process pays
// nothing.
#pragma once

#include <unwind.h>

#include <cstdint>

namespace vantrel::errors {

struct RaiseContext;  // errors/platform.h

// `exception` is about to be caught by a frame of this module at `here` (see handler_frame in
// errors/platform.h), or is on its way there, and its stack is still whole.  A fresh C++ throw
// is recorded.  A rethrow keeps the record of its first throw while this thread keeps it, and
// is recorded where it is rethrown otherwise (caught first outside this module, on another
// thread, or long ago), unless it is only a translator's look at the exception it handles.  A
// Python error carried through C++ is no native error: its throw is never walked.  Other
// languages' exceptions, and all of them while the capture is off, are let pass.
void capture(_Unwind_Exception *exception, const RaiseContext *raise, std::uintptr_t here) noexcept;

}  // namespace vantrel::errors
