/*
 * Turns a C++ exception escaping a binding into a Python Exception whose message holds a header,
 * the error's text and any recorded frame lines; register_native_translator installs it as this
 * module's local translator.
 */
#include "native/translate.h"

#include <pybind11/pybind11.h>

#include <string>

#include "native/capture.h"

namespace vantrel::native {

void translate_native_exception(const std::exception_ptr &exception) {
    if (!exception) {
        return;
    }
    std::string block = "\n--- C++ Native Stack Trace ---";
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception &error) {
        block += error.what();
        block += '\n';
    } catch (...) {
        block += "Unknown Exception Type\n";
    }
    // Gets the frame lines recorded for this exception, if any.
    take_trace(exception, block);
    // backslashreplace keeps bytes that are not UTF-8 as escapes in the message instead of failing
    // the decode.
    PyObject *message = PyUnicode_DecodeUTF8(block.data(), static_cast<Py_ssize_t>(block.size()), "backslashreplace");
    // If decoding fails, its own error stays set instead of the Exception.
    if (message) {
        PyErr_SetObject(PyExc_Exception, message);
        Py_DECREF(message);
    }
}

void register_native_translator() {
    pybind11::register_local_exception_translator([](std::exception_ptr exception) {
        translate_native_exception(exception);
    });
}

}  // namespace vantrel::native
