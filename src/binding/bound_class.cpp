#include "binding/bound_class.h"

namespace py = pybind11;

namespace vantrel::binding {

void refuse_uninitialised(const std::type_info &type) {
    PyObject *name = PyType_GetName(py::detail::get_type_info(type)->type);
    if (name) {
        PyErr_Format(PyExc_TypeError, "%U.__init__() was never called on this object", name);
        Py_DECREF(name);
    }
    throw py::error_already_set();
}

// Read from the instance alone wherever it can be, so that the collector never has to reach
// pybind11's registry, which belongs to whichever interpreter runs.
void *constructed_object(PyObject *self, const std::type_info &type) {
    auto *instance = reinterpret_cast<py::detail::instance *>(self);
    if (instance->simple_layout) {
        return instance->simple_holder_constructed ? instance->simple_value_holder[0] : nullptr;
    }
    if (!instance->nonsimple.values_and_holders) {
        return nullptr;
    }
    // A Python class with several bound bases: ours is found through the registry.
    const py::detail::value_and_holder held =
        instance->get_value_and_holder(py::detail::get_type_info(type), /*throw_if_missing=*/false);
    return held.inst && held.holder_constructed() ? held.value_ptr() : nullptr;
}

}  // namespace vantrel::binding
