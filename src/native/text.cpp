/*
 * Turns native UTF-8 bytes into Python text and sorts encoding failures, passing other errors on
 * as error_already_set over the interpreter's pending exception.
 */
#include "native/text.h"

namespace py = pybind11;

namespace vantrel {

py::str decode_utf8(std::string_view text) {
    PyObject *str = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
    if (!str) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(str);
}

void clear_unencodable() {
    // Only UnicodeEncodeError is swallowed; any other pending error stays set for
    // error_already_set to fetch.
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
        throw py::error_already_set();
    }
    PyErr_Clear();
}

}  // namespace vantrel
