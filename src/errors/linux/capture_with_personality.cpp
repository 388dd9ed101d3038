// The capture on Linux: the C++ personality routine of this module's own frames.
//
// Every frame of this module that can catch or clean up names its personality routine
// through the module's own DW.ref.__gxx_personality_v0, and the module is linked with
// --wrap=__gxx_personality_v0, so those frames, and only those, call the wrapper below.
// When the search phase finds a handler in one of them, the exception is about to be caught
// here (in practice by pybind11's dispatcher) and the stack is still whole, because the
// search runs on top of the throwing frames: that is where it is walked.  Nothing is
// installed and nothing of another library is touched.
#include <unwind.h>

#include "errors/capture_hook.h"
#include "errors/platform.h"

namespace vantrel::errors {

// libgcc notes the canonical frame address of the handler's frame.
std::uintptr_t handler_frame(const _Unwind_Exception &exception) noexcept { return exception.private_2; }

}  // namespace vantrel::errors

extern "C" _Unwind_Reason_Code __real___gxx_personality_v0(int, _Unwind_Action, _Unwind_Exception_Class,
                                                           _Unwind_Exception *, _Unwind_Context *);

// Passes the real routine's answer on unchanged.
extern "C" _Unwind_Reason_Code __wrap___gxx_personality_v0(int version, _Unwind_Action actions,
                                                           _Unwind_Exception_Class exception_class,
                                                           _Unwind_Exception *exception, _Unwind_Context *context) {
    const _Unwind_Reason_Code found = __real___gxx_personality_v0(version, actions, exception_class, exception, context);
    if (found == _URC_HANDLER_FOUND && (actions & _UA_SEARCH_PHASE)) {
        vantrel::errors::capture(exception, nullptr, _Unwind_GetCFA(context));
    }
    return found;
}
