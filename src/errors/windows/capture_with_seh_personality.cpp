// The capture on Windows: the C++ personality routine of this module's own frames.
//
// The module is linked with --wrap=__gxx_personality_seh0, so every function of it that can
// catch or clean up names the wrapper below as its handler in its unwind information; the
// system's dispatcher calls it for those frames only, and a throw that never crosses a frame
// of ours never reaches it.  The real routine, when its frame catches, starts the unwinding
// itself and does not return: so the capture runs before it, at the first of our frames that
// the search visits (the record made there serves the frames after it), and walks from the
// context of the raise.  Nothing is installed and nothing of another library is touched.
#include <unwind.h>

#include "errors/capture_hook.h"
#include "errors/platform.h"
#include "errors/windows/raise_context.h"

namespace vantrel::errors {

// libgcc notes the establisher frame of the handler's frame, as the dispatcher gives it.
std::uintptr_t handler_frame(const _Unwind_Exception &exception) noexcept { return exception.private_[1]; }

}  // namespace vantrel::errors

namespace {

// libgcc's code for a C++ throw raised through the system: "GCC" and a version byte.
constexpr DWORD gcc_throw = 0x20474343;

}  // namespace

extern "C" EXCEPTION_DISPOSITION __real___gxx_personality_seh0(PEXCEPTION_RECORD, void *, PCONTEXT, PDISPATCHER_CONTEXT);

// Nothing with a destructor lives across the call of the real routine, which may not return.
extern "C" EXCEPTION_DISPOSITION __wrap___gxx_personality_seh0(PEXCEPTION_RECORD record, void *frame, PCONTEXT context,
                                                              PDISPATCHER_CONTEXT dispatch) {
    if (record->ExceptionCode == gcc_throw && record->NumberParameters >= 1 &&
        !(record->ExceptionFlags & EXCEPTION_UNWINDING)) {
        const vantrel::errors::RaiseContext raise{context};
        vantrel::errors::capture(reinterpret_cast<_Unwind_Exception *>(record->ExceptionInformation[0]), &raise,
                                 reinterpret_cast<std::uintptr_t>(frame));
    }
    return __real___gxx_personality_seh0(record, frame, context, dispatch);
}
