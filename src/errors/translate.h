// The translation: a C++ exception escaping a bound call of this module becomes a plain Python
// Exception whose message is the native stack trace block.
#pragma once

#include <exception>

namespace vantrel::errors {

// Sets Python's Exception with the block: "\n--- C++ Native Stack Trace ---", what() and
// "\n" (or "Unknown Exception Type\n"), then the frame lines of the exception's own throw.
// Text that is not UTF-8 arrives with its bad bytes escaped.  An exception that carries a
// nested one (std::throw_with_nested) has it, translated alike, as its __cause__.
void translate_native_exception(const std::exception_ptr &exception);

// Starts the capture and registers the translation for this module's own bound calls in the
// current interpreter, so that other pybind11 libraries in the process keep theirs.  pybind11
// keeps a module's translators per interpreter, so the module body calls this in every
// interpreter that runs it (a body that failed registers again on its retry, which is harmless).
void install_native_error_reporting();

}  // namespace vantrel::errors
