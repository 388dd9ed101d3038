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
    _Unwind_Ptr catchTemp;  // where the search phase last found a handler for it
    void *adjustedPtr;
    _Unwind_Exception unwindHeader;
};

// The exceptions this thread is handling, innermost first.
struct CxaEhGlobals {
    CxaException *caughtExceptions;
    unsigned int uncaughtExceptions;
};

constexpr _Unwind_Exception_Class primary_cxx_exception = 0x474E5543432B2B00;    // "GNUCC++\0"
constexpr _Unwind_Exception_Class dependent_cxx_exception = 0x474E5543432B2B01;  // "GNUCC++\x01"

CxaException *header_of(_Unwind_Exception *exception) { return reinterpret_cast<CxaException *>(exception + 1) - 1; }
CxaException *header_of(void *object) { return static_cast<CxaException *>(object) - 1; }

bool is_cxx(const CxaException *header) {
    const _Unwind_Exception_Class kind = header->unwindHeader.exception_class;
    return kind == primary_cxx_exception || kind == dependent_cxx_exception;
}

// The thrown object itself, whichever way it travels.
void *primary_object(CxaException *header) {
    if (header->unwindHeader.exception_class == dependent_cxx_exception) {
        return header->exceptionType;  // its primaryException
    }
    return header + 1;
}

// Whether this thread is handling `object`: caught, and its handler not yet finished.
bool in_hand(const void *object) {
    const auto *globals = reinterpret_cast<const CxaEhGlobals *>(abi::__cxa_get_globals());
    // A foreign exception can only be alone on the list, and has no header to follow.
    for (CxaException *caught = globals->caughtExceptions; caught && is_cxx(caught); caught = caught->nextException) {
        if (primary_object(caught) == object) {
            return true;
        }
    }
    return false;
}

// How an exception that this module is about to catch got here.
enum class Arrival { thrown, rethrown, looked_at };

Arrival arrival_of(CxaException *own, const void *object) {
    if (own->unwindHeader.exception_class == dependent_cxx_exception) {
        // std::rethrow_exception.  A translator rethrows the exception it is handling only to
        // look at it; pybind11's default translator, which may sit in this module and serves
        // every pybind11 module, does so for other modules' exceptions.
        return in_hand(object) ? Arrival::looked_at : Arrival::rethrown;
    }
    // `throw;` leaves the handler count negative; a new throw has not been caught yet.
    return own->handlerCount == 0 ? Arrival::thrown : Arrival::rethrown;
}

}  // namespace

void take_trace(const std::exception_ptr &exception, std::string &out) {
    // libstdc++'s exception_ptr is one pointer to the thrown object.
    static_assert(sizeof(std::exception_ptr) == sizeof(void *));
    const void *object = *reinterpret_cast<const void *const *>(&exception);
    take_trace(object, exception.__cxa_exception_type(), out);
}

}  // namespace vantrel::native

extern "C" _Unwind_Reason_Code __real___gxx_personality_v0(int, _Unwind_Action, _Unwind_Exception_Class,
                                                           _Unwind_Exception *, _Unwind_Context *);

// Passes the real routine's answer on unchanged.  A Python error carried through C++ is no
// native error: its throw is never walked.
extern "C" _Unwind_Reason_Code __wrap___gxx_personality_v0(int version, _Unwind_Action actions,
                                                           _Unwind_Exception_Class exception_class,
                                                           _Unwind_Exception *exception, _Unwind_Context *context) {
    using namespace vantrel::native;
    CxaException *own = header_of(exception);
    if (!(actions & _UA_SEARCH_PHASE) || !is_cxx(own)) {
        return __real___gxx_personality_v0(version, actions, exception_class, exception, context);
    }
    void *object = primary_object(own);
    CxaException *primary = header_of(object);
    const CatchSite last_caught_at = primary->catchTemp;
    const _Unwind_Reason_Code found = __real___gxx_personality_v0(version, actions, exception_class, exception, context);
    const std::type_info *type = primary->exceptionType;
    if (found != _URC_HANDLER_FOUND || *type == typeid(pybind11::error_already_set)) {
        return found;
    }
    switch (arrival_of(own, object)) {
        case Arrival::thrown: record_throw(object, type, primary->catchTemp); break;
        case Arrival::rethrown: record_rethrow(object, type, last_caught_at, primary->catchTemp); break;
        case Arrival::looked_at: break;
    }
    return found;
}
