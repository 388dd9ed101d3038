// vantrel::class_, through which every module registers every class it binds, so that what
// must hold for all of them is arranged in one place.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <typeinfo>

namespace vantrel {
namespace binding {

// Sets TypeError "<Class>.__init__() was never called on this object" and throws it as
// error_already_set.
[[noreturn]] void refuse_uninitialised(const std::type_info &type);

// An instance whose __init__ never ran (Cls.__new__(Cls), or a subclass that uses self before
// calling its base __init__) has no C++ object.  pybind11, asked to load one as `self` or as an
// argument, would allocate the object's memory through this hook and hand it out unconstructed;
// every such load raises instead.  No other path reads an instance's object.
template <typename T>
void *refuse_loading_uninitialised(std::size_t) {
    refuse_uninitialised(typeid(T));
}

// A class that holds Python objects names them for the cycle collector:
//     std::array<pybind11::object *, N> held_objects();
template <typename T>
concept HoldsPythonObjects = requires(T &object) { object.held_objects(); };

// The C++ object of type `type` in `self`, or null while it has none: never made, or not laid
// out yet (pybind11 makes a new instance known to the collector before it lays out its storage).
void *constructed_object(PyObject *self, const std::type_info &type);

template <typename T>
T *constructed(PyObject *self) {
    return static_cast<T *>(constructed_object(self, typeid(T)));
}

template <HoldsPythonObjects T>
int traverse(PyObject *self, visitproc visit, void *arg) {
    Py_VISIT(Py_TYPE(self));
    if (T *object = constructed<T>(self)) {
        for (pybind11::object *held : object->held_objects()) {
            Py_VISIT(held->ptr());
        }
    }
    return 0;
}

// None takes each held object's place, so that a use after the collector broke the cycle
// raises instead of touching a null handle.
template <HoldsPythonObjects T>
int clear(PyObject *self) {
    if (T *object = constructed<T>(self)) {
        for (pybind11::object *held : object->held_objects()) {
            *held = pybind11::none();
        }
    }
    return 0;
}

template <typename T>
void set_up_type(PyHeapTypeObject *heap_type) {
    if constexpr (HoldsPythonObjects<T>) {
        PyTypeObject *type = &heap_type->ht_type;
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;
        type->tp_traverse = &traverse<T>;
        type->tp_clear = &clear<T>;
    }
}

}  // namespace binding

template <typename T, typename... Options>
class class_ : public pybind11::class_<T, Options...> {
public:
    template <typename... Extra>
    class_(pybind11::handle scope, const char *name, const Extra &...extra)
        : pybind11::class_<T, Options...>(scope, name, extra...,
                                          pybind11::custom_type_setup(&binding::set_up_type<T>)) {
        pybind11::detail::get_type_info(typeid(T))->operator_new = &binding::refuse_loading_uninitialised<T>;
    }
};

}  // namespace vantrel
