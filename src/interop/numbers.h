// Numbers and truth values from Python objects, taken as pybind11's own casters take them in
// all but one respect: an error that the object's own conversion raises (its __float__,
// __index__, __int__ or __bool__) propagates unchanged, carried by error_already_set.  Only
// an object of a type that has no such conversion, or a value outside the target's range,
// fails to convert; that failure alone is pybind11's (an argument mismatch, or its cast error).
#pragma once

#include <pybind11/pybind11.h>

#include <concepts>
#include <optional>

namespace vantrel {

// Each converts to its plain value, so that a constructor taking a double accepts a Float.
struct Float {
    double value;
    operator double() const { return value; }
};

template <std::integral T>
struct Integer {
    T value;
    operator T() const { return value; }
};

struct Truth {
    bool value;
    explicit operator bool() const { return value; }
};

namespace interop {

// What pybind11's caster of the plain type then loads without running Python code: the
// object itself, or what its own conversion made of it (float(), int()); null when its type
// has no conversion.  `convert` is pybind11's flag of the overload pass.
pybind11::object real_number(pybind11::handle source, bool convert);
pybind11::object integer(pybind11::handle source, bool convert);

// True, False, None, or the answer of the object's own __bool__; none for an object without.
std::optional<bool> truth_value(pybind11::handle source, bool convert);

}  // namespace interop
}  // namespace vantrel

namespace pybind11::detail {

template <typename Wrapper, typename Plain, object (*take)(handle, bool)>
struct number_caster {
    PYBIND11_TYPE_CASTER(Wrapper, make_caster<Plain>::name);

    bool load(handle source, bool convert) {
        const object number = take(source, convert);
        make_caster<Plain> plain;
        if (!number || !plain.load(number, convert)) {
            return false;
        }
        value = Wrapper{cast_op<Plain>(plain)};
        return true;
    }
};

template <>
struct type_caster<vantrel::Float> : number_caster<vantrel::Float, double, &vantrel::interop::real_number> {};

template <typename T>
struct type_caster<vantrel::Integer<T>> : number_caster<vantrel::Integer<T>, T, &vantrel::interop::integer> {};

template <>
struct type_caster<vantrel::Truth> {
    PYBIND11_TYPE_CASTER(vantrel::Truth, make_caster<bool>::name);

    bool load(handle source, bool convert) {
        const std::optional<bool> truth = vantrel::interop::truth_value(source, convert);
        value = {truth.value_or(false)};
        return truth.has_value();
    }
};

}  // namespace pybind11::detail
