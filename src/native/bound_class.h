// vantrel::class_, through which every module registers every class it binds, so that what
// must hold for all of them is arranged in one place.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <typeinfo>

namespace vantrel {
namespace native {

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

}  // namespace native

template <typename T, typename... Options>
class class_ : public pybind11::class_<T, Options...> {
public:
    template <typename... Extra>
    class_(pybind11::handle scope, const char *name, const Extra &...extra)
        : pybind11::class_<T, Options...>(scope, name, extra...) {
        pybind11::detail::get_type_info(typeid(T))->operator_new = &native::refuse_loading_uninitialised<T>;
    }
};

}  // namespace vantrel
