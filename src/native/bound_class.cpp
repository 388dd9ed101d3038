/*
 * Raises the TypeError for an instance whose __init__ never ran, naming its bound class; if the
 * name cannot be fetched, that failure's error is thrown instead.
 */
#include "native/bound_class.h"

namespace py = pybind11;

namespace vantrel::native {

void refuse_uninitialised(const std::type_info &type) {
    PyObject *name = PyType_GetName(py::detail::get_type_info(type)->type);
    if (name) {
        PyErr_Format(PyExc_TypeError, "%U.__init__() was never called on this object", name);
        Py_DECREF(name);
    }
    throw py::error_already_set();
}

}  // namespace vantrel::native
