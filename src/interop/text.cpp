/*
 * Moves text between Python objects and native bytes: it borrows bytes or bytearray contents,
 * decodes UTF-8 strictly, and converts path text with the file-system encoding, copying an ASCII
 * str's own bytes without calling the encoder.
 */
#include "interop/text.h"

#include "interop/interpreter.h"

namespace py = pybind11;

namespace vantrel {

std::string_view bytes_view(py::handle bytes_or_bytearray) {
    PyObject *raw = bytes_or_bytearray.ptr();
    if (PyBytes_Check(raw)) {
        return {PyBytes_AS_STRING(raw), static_cast<size_t>(PyBytes_GET_SIZE(raw))};
    }
    // Any object that is not bytes is read as a bytearray, so callers must pass one of the two.
    return {PyByteArray_AS_STRING(raw), static_cast<size_t>(PyByteArray_GET_SIZE(raw))};
}

py::str decode_utf8(std::string_view text) {
    return checked<py::str>(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

void clear_unencodable() {
    // Only an encoding failure is cleared; any other error is still set and is thrown.
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
        throw py::error_already_set();
    }
    PyErr_Clear();
}

std::string fs_encode(py::handle str) {
    PyObject *raw = str.ptr();
    if (PyUnicode_IS_ASCII(raw)) {
        // Every file-system encoding writes ASCII as ASCII: the str's own bytes serve.
        return {reinterpret_cast<const char *>(PyUnicode_1BYTE_DATA(raw)), static_cast<size_t>(PyUnicode_GET_LENGTH(raw))};
    }
    // The encoded bytes object is temporary, so its contents are copied into the string before it
    // is released.
    return std::string(bytes_view(checked<py::bytes>(PyUnicode_EncodeFSDefault(raw))));
}

py::str fs_decode(std::string_view bytes) {
    return checked<py::str>(PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
}

}  // namespace vantrel
