// libstdc++'s exceptions as the capture reads them, laid out alike on both platforms (the
// Itanium C++ ABI's header in front of every thrown object, the unwinder's own record last),
// and what each platform's personality wrapper asks of them.
#pragma once

#include <unwind.h>

#include <cstdint>
#include <typeinfo>

#include "errors/stack_walk.h"

namespace vantrel::errors {

// A dependent exception, which std::rethrow_exception throws, has the same layout with the
// primary object in place of the type.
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

static_assert(offsetof(CxaException, unwindHeader) == 80, "the C++ runtime's exception header as libstdc++ lays it out on x86-64");

inline CxaException *header_of_unwinding(_Unwind_Exception *exception) { return reinterpret_cast<CxaException *>(exception + 1) - 1; }

// Whether the exception is C++'s ("GNUCC++\0", or "GNUCC++\x01" for a dependent one).
bool is_cxx(_Unwind_Exception_Class kind);

// Whether start_capture turned the capture on.
bool capture_is_on() noexcept;

// Where the unwinder noted the frame of the handler it found for `exception`, as the platform's
// wrapper gives `here` below: a frame further out has a higher address.
std::uintptr_t handler_frame(const _Unwind_Exception &exception);

}  // namespace vantrel::errors
