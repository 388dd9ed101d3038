// The capture's part that is the same on every platform: the exception's tag, kept in the
// exception itself, and the choice of what to record.  The personality wrapper that calls it
// is the platform's (errors/<platform>/capture_with_*.cpp).
#include "errors/capture.h"

#include <cxxabi.h>
#include <pybind11/pytypes.h>

#include <atomic>
#include <cstddef>

#include "errors/capture_hook.h"
#include "errors/cxx_exception.h"
#include "errors/platform.h"
#include "errors/thrown_object.h"
#include "errors/trace_records.h"

namespace vantrel::errors {
namespace {

// libstdc++ puts a reference count in front of a primary exception's header; the header's
// alignment leaves the bytes in between unused, and __cxa_allocate_exception zeroes them with
// the header.  The capture keeps its tag there: zero in every new exception.
struct CxaRefcountedException {
    int referenceCount;
    CxaException exception;
};

static_assert(offsetof(CxaRefcountedException, exception) >= sizeof(int) + sizeof(TraceTag),
              "room for the tag between the reference count and the header");

// The exceptions this thread is handling, innermost first.
struct CxaEhGlobals {
    CxaException *caughtExceptions;
    unsigned int uncaughtExceptions;
};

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

// Whether `object` is being handled by a frame further out than `here`: then a translator
// called by that handler is rethrowing it only to look at it (pybind11's default translator,
// which may sit in this module, does so for the exceptions of every pybind11 module).  A
// library that rethrows what it caught itself is further in.
bool held_below(const void *object, std::uintptr_t here) {
    // A foreign exception can only be alone on the list, and has no header to follow.
    for (CxaException *caught = caught_exceptions(); caught && is_cxx(caught->unwindHeader.exception_class);
         caught = caught->nextException) {
        if (primary_object(caught) == object) {
            return handler_frame(caught->unwindHeader) > here;
        }
    }
    return false;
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

bool capture_is_on() noexcept { return capture_on.load(std::memory_order_relaxed); }

}  // namespace

void capture(_Unwind_Exception *exception, const RaiseContext *raise, std::uintptr_t here) noexcept {
    if (!is_cxx(exception->exception_class) || !capture_is_on()) {
        return;
    }
    CxaException *raised = header_of_unwinding(exception);
    void *object = primary_object(raised);
    CxaException *primary = header_of_thrown(object);
    if (*primary->exceptionType == typeid(pybind11::error_already_set)) {
        return;
    }
    const std::atomic_ref<TraceTag> tag = tag_of(primary);
    if (has_trace(tag.load(std::memory_order_relaxed))) {
        return;
    }
    if (raised != primary && held_below(object, here)) {
        return;
    }
    tag.store(record_trace(raise), std::memory_order_relaxed);
}

bool start_capture() noexcept {
    static const bool matches = runtime_matches_mirror();
    capture_on.store(matches, std::memory_order_relaxed);
    return matches;
}

void take_frames(const std::exception_ptr &exception, Frames &frames) noexcept {
    void *object = thrown_object(exception);
    if (!object || !capture_is_on()) {
        frames.clear();
        return;
    }
    take_trace(tag_of(header_of_thrown(object)).load(std::memory_order_relaxed), frames);
}

}  // namespace vantrel::errors
