/*
 * Turns a C++ exception escaping a bound call into a Python Exception. native_block writes the
 * header, the what() text and the source lines of the exception's captured frames; native_error
 * wraps that text in a new Exception and chains any nested exception through python_error as its
 * __cause__.
 */
#include "errors/translate.h"

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "errors/capture.h"
#include "errors/line_lookup.h"
#include "errors/thrown_object.h"

namespace vantrel::errors {
namespace {

std::string native_block(const std::exception_ptr &exception) {
    std::string block = "\n--- C++ Native Stack Trace ---";
    if (const auto *error = thrown_as<std::exception>(exception)) {
        block += error->what();
    } else {
        block += "Unknown Exception Type";
    }
    block += '\n';
    Frames frames;
    take_frames(exception, frames);
    std::vector<SourceLine> lines;
    // With no frames kept for this exception the lookup is skipped, and the block ends after the
    // what() line.
    if (!frames.empty()) {
        look_up_source_lines(frames, lines);
    }
    for (const SourceLine &line : lines) {
        block += "\n  ";
        block += line.file;
        block += " : ";
        block += std::to_string(line.line);
    }
    return block;
}

// A new reference to the Exception for `exception`, or null with a Python error set.
PyObject *native_error(const std::exception_ptr &exception);

// What a nested exception becomes: a Python error carried through C++ is that error itself.
PyObject *python_error(const std::exception_ptr &exception) {
    // A Python error carried through C++ comes back as its own value, a new reference, not
    // wrapped.
    if (const auto *carried = thrown_as<pybind11::error_already_set>(exception)) {
        return carried->value().inc_ref().ptr();
    }
    return native_error(exception);
}

PyObject *native_error(const std::exception_ptr &exception) {
    const std::string block = native_block(exception);
    // backslashreplace turns bytes that are not UTF-8 into escapes instead of failing the decode.
    PyObject *message = PyUnicode_DecodeUTF8(block.data(), static_cast<Py_ssize_t>(block.size()), "backslashreplace");
    if (!message) {
        return nullptr;
    }
    PyObject *error = PyObject_CallOneArg(PyExc_Exception, message);
    Py_DECREF(message);
    // The nested exception is read only once the Exception exists; python_error recurses, so each
    // nesting level gets its own cause.
    const auto *nested = error ? thrown_as<std::nested_exception>(exception) : nullptr;
    if (nested && nested->nested_ptr()) {
        PyObject *cause = python_error(nested->nested_ptr());
        if (!cause) {
            Py_DECREF(error);
            return nullptr;
        }
        // PyException_SetCause steals the reference to cause.
        PyException_SetCause(error, cause);
    }
    return error;
}

}  // namespace

void translate_native_exception(const std::exception_ptr &exception) {
    if (!exception) {
        return;
    }
    if (PyObject *error = native_error(exception)) {
        // PyErr_SetObject takes its own reference, so ours is dropped; when native_error fails,
        // its Python error stays set.
        PyErr_SetObject(PyExc_Exception, error);
        Py_DECREF(error);
    }
}

void install_native_error_reporting() {
    start_capture();
    pybind11::register_local_exception_translator([](std::exception_ptr exception) {
        translate_native_exception(exception);
    });
}

}  // namespace vantrel::errors
