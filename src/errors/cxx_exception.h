// libstdc++'s exceptions as the capture reads them, laid out alike on both platforms: the
// Itanium C++ ABI's header in front of every thrown object, the unwinder's own record last.
#pragma once

#include <unwind.h>

#include <cstddef>
#include <typeinfo>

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

inline constexpr _Unwind_Exception_Class primary_cxx_exception = 0x474E5543432B2B00;    // "GNUCC++\0"
inline constexpr _Unwind_Exception_Class dependent_cxx_exception = 0x474E5543432B2B01;  // "GNUCC++\x01"

inline bool is_cxx(_Unwind_Exception_Class kind) { return kind == primary_cxx_exception || kind == dependent_cxx_exception; }

inline CxaException *header_of_unwinding(_Unwind_Exception *exception) { return reinterpret_cast<CxaException *>(exception + 1) - 1; }

inline CxaException *header_of_thrown(void *object) { return static_cast<CxaException *>(object) - 1; }

}  // namespace vantrel::errors
