/*
 * Reads a Python object as a real number, an integer or a truth value, with a null object or
 * nullopt meaning no match. Without convert fewer kinds pass; with it the type's own number slots
 * convert, and their errors propagate as error_already_set.
 */
#include "interop/numbers.h"

#include "interop/interpreter.h"

namespace py = pybind11;

namespace vantrel::interop {
namespace {

PyNumberMethods *number_methods(PyObject *object) { return Py_TYPE(object)->tp_as_number; }

}  // namespace

py::object real_number(py::handle source, bool convert) {
    PyObject *raw = source.ptr();
    PyNumberMethods *number = number_methods(raw);
    // A float, or an int that int's own code converts: an int too large for a double is a
    // value out of range, not an error of the object.
    if (PyFloat_Check(raw) || (PyLong_Check(raw) && number->nb_float == PyLong_Type.tp_as_number->nb_float)) {
        return py::reinterpret_borrow<py::object>(source);
    }
    // Without convert, only int subclasses with their own __float__ get past here; every other
    // non-float is refused.
    if (!convert && !PyLong_Check(raw)) {
        return {};
    }
    if (number && number->nb_float) {
        return checked(PyNumber_Float(raw));
    }
    // An object with only __index__ comes back as an int, not a float, so the caller converts that
    // int.
    if (number && number->nb_index) {
        return checked(PyNumber_Index(raw));
    }
    return {};
}

py::object integer(py::handle source, bool convert) {
    PyObject *raw = source.ptr();
    if (PyFloat_Check(raw)) {
        return {};  // never truncated
    }
    if (PyLong_Check(raw)) {
        return py::reinterpret_borrow<py::object>(source);
    }
    PyNumberMethods *number = number_methods(raw);
    const bool has_index = number && number->nb_index;
    // With convert, __int__ also serves, so Decimal('2.7') becomes 2.
    if (convert && (has_index || (number && number->nb_int))) {
        return checked(PyNumber_Long(raw));
    }
    // Without convert only __index__ converts, so no truncating __int__ is used.
    if (has_index) {
        return checked(PyNumber_Index(raw));
    }
    return {};
}

std::optional<bool> truth_value(py::handle source, bool convert) {
    PyObject *raw = source.ptr();
    if (raw == Py_True || raw == Py_False) {
        return raw == Py_True;
    }
    if (!convert) {
        return std::nullopt;
    }
    // None counts as false only when converting.
    if (raw == Py_None) {
        return false;
    }
    PyNumberMethods *number = number_methods(raw);
    if (!number || !number->nb_bool) {
        return std::nullopt;
    }
    const int truth = number->nb_bool(raw);
    if (truth < 0) {
        throw py::error_already_set();
    }
    return truth != 0;
}

}  // namespace vantrel::interop
