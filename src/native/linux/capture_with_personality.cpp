// The capture on Linux: the C++ personality routine of this module's own frames.
//
// Every frame of this module that can catch or clean up names its personality routine
// through the module's own DW.ref.__gxx_personality_v0, and the module is linked with
// --wrap=__gxx_personality_v0, so those frames, and only those, call the wrapper below.
// When the search phase finds a handler in one of them, the exception is about to be caught
// here (in practice by pybind11's dispatcher) and the stack is still whole, because the
// search runs on top of the throwing frames: that is where it is walked.  Nothing is
// installed and nothing of another library is touched.
#include "native/capture.h"

#include <cxxabi.h>
#include <pybind11/pytypes.h>
#include <unwind.h>

#include <atomic>
#include <cstddef>

#include "native/thrown_object.h"
#include "native/trace_records.h"

namespace vantrel::native {
namespace {

// The Itanium C++ ABI's header in front of every thrown object (its unwindHeader is last,
// the object follows it).  A dependent exception, which std::rethrow_exception throws, has
// the same layout with the primary object in place of the type.
struct CxaException {
    std::type_info *exceptionType;
    void (*exceptionDestructor)(void *);
    void (*unexpectedHandler)();
    void (*terminateHandler)();
    CxaException *nextException;  // the next exception this thread is handling
    int handlerCount;
    int handlerSwitchValue;
    const unsigned char *actionRecord;
    const unsigned char *languageSpecificData;
    _Unwind_Ptr catchTemp;
    void *adjustedPtr;
    _Unwind_Exception unwindHeader;
};

// libstdc++ puts a reference count in front of a primary exception's header; the header's
// alignment leaves the bytes in between unused, and __cxa_allocate_exception zeroes them with
// the header.  The capture keeps its tag there: zero in every new exception.
struct CxaRefcountedException {
    int referenceCount;
    CxaException exception;
};

static_assert(offsetof(CxaException, unwindHeader) == 80 && sizeof(CxaException) == 112,
              "the C++ runtime's exception header as libstdc++ lays it out on x86-64");
static_assert(offsetof(CxaRefcountedException, exception) >= sizeof(int) + sizeof(TraceTag),
              "room for the tag between the reference count and the header");

// The exceptions this thread is handling, innermost first.
struct CxaEhGlobals {
    CxaException *caughtExceptions;
    unsigned int uncaughtExceptions;
};

constexpr _Unwind_Exception_Class primary_cxx_exception = 0x474E5543432B2B00;    // "GNUCC++\0"
constexpr _Unwind_Exception_Class dependent_cxx_exception = 0x474E5543432B2B01;  // "GNUCC++\x01"

bool is_cxx(_Unwind_Exception_Class kind) { return kind == primary_cxx_exception || kind == dependent_cxx_exception; }

CxaException *header_of(_Unwind_Exception *exception) { return reinterpret_cast<CxaException *>(exception + 1) - 1; }
CxaException *header_of(void *object) { return static_cast<CxaException *>(object) - 1; }

int reference_count(CxaException *primary) {
    return reinterpret_cast<CxaRefcountedException *>(reinterpret_cast<char *>(primary) -
                                                      offsetof(CxaRefcountedException, exception))
        ->referenceCount;
}

// The tag of a primary exception.  Another thread may rethrow the same exception at once.
std::atomic_ref<TraceTag> tag_of(CxaException *primary) { return std::atomic_ref(reinterpret_cast<TraceTag *>(primary)[-1]); }

// The thrown object itself, whichever way it travels.
void *primary_object(CxaException *header) {
    if (header->unwindHeader.exception_class == dependent_cxx_exception) {
        return header->exceptionType;  // its primaryException
    }
    return header + 1;
}

CxaException *caught_exceptions() { return reinterpret_cast<CxaEhGlobals *>(abi::__cxa_get_globals())->caughtExceptions; }

// Whether `object` is being handled by a frame below `context`'s, which the search has just
// chosen to catch it: then a translator called by that handler is rethrowing it only to look at
// it (pybind11's default translator, which may sit in this module, does so for the exceptions
// of every pybind11 module).  A library that rethrows what it caught itself is above.
bool held_below(const void *object, _Unwind_Context *context) {
    // A foreign exception can only be alone on the list, and has no header to follow.
    for (CxaException *caught = caught_exceptions(); caught && is_cxx(caught->unwindHeader.exception_class);
         caught = caught->nextException) {
        if (primary_object(caught) == object) {
            // The unwinder notes the frame of the handler it found there (its CFA); the stack grows down.
            return caught->unwindHeader.private_2 > _Unwind_GetCFA(context);
        }
    }
    return false;
}

// A fresh throw is recorded.  A rethrow keeps the record of its first throw while this thread
// keeps it, and is recorded where it is rethrown otherwise (caught first outside this module,
// on another thread, or long ago), unless it is only a translator's look.  A Python error
// carried through C++ is no native error: its throw is never walked.
void capture(CxaException *raised, _Unwind_Context *context) {
    void *object = primary_object(raised);
    CxaException *primary = header_of(object);
    if (*primary->exceptionType == typeid(pybind11::error_already_set)) {
        return;
    }
    const std::atomic_ref<TraceTag> tag = tag_of(primary);
    if (has_trace(tag.load(std::memory_order_relaxed))) {
        return;
    }
    if (raised != primary && held_below(object, context)) {
        return;
    }
    tag.store(record_trace(nullptr), std::memory_order_relaxed);
}

std::atomic<bool> capture_on{false};

struct LayoutCheck : std::exception {};

// Whether a throw of this module's own shows the runtime's exception as the capture mirrors it.
bool runtime_matches_mirror() noexcept {
    try {
        throw LayoutCheck();
    } catch (const LayoutCheck &thrown) {
        CxaException *caught = caught_exceptions();
        if (!caught || static_cast<const void *>(caught + 1) != &thrown) {
            return false;
        }
        const bool as_mirrored = caught->unwindHeader.exception_class == primary_cxx_exception &&
                                 caught->exceptionType && *caught->exceptionType == typeid(LayoutCheck) &&
                                 caught->handlerCount == 1 && reference_count(caught) == 1 &&
                                 tag_of(caught).load() == 0;
        const std::exception_ptr held = std::current_exception();
        return as_mirrored && reference_count(caught) == 2 && thrown_as<std::exception>(held) == &thrown;
    }
}

}  // namespace

bool start_capture() noexcept {
    static const bool matches = runtime_matches_mirror();
    capture_on.store(matches, std::memory_order_relaxed);
    return matches;
}

void take_frames(const std::exception_ptr &exception, Frames &frames) noexcept {
    void *object = thrown_object(exception);
    if (!object || !capture_on.load(std::memory_order_relaxed)) {
        frames.clear();
        return;
    }
    take_trace(tag_of(header_of(object)).load(std::memory_order_relaxed), frames);
}

}  // namespace vantrel::native

extern "C" _Unwind_Reason_Code __real___gxx_personality_v0(int, _Unwind_Action, _Unwind_Exception_Class,
                                                           _Unwind_Exception *, _Unwind_Context *);

// Passes the real routine's answer on unchanged.
extern "C" _Unwind_Reason_Code __wrap___gxx_personality_v0(int version, _Unwind_Action actions,
                                                           _Unwind_Exception_Class exception_class,
                                                           _Unwind_Exception *exception, _Unwind_Context *context) {
    using namespace vantrel::native;
    const _Unwind_Reason_Code found = __real___gxx_personality_v0(version, actions, exception_class, exception, context);
    if (found == _URC_HANDLER_FOUND && (actions & _UA_SEARCH_PHASE) && is_cxx(exception_class) &&
        capture_on.load(std::memory_order_relaxed)) {
        capture(header_of(exception), context);
    }
    return found;
}
