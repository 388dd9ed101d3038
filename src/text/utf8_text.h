// The text argument of UnconsumingIO.write: a str that has a UTF-8 form, or a bytearray decoded
// strictly, but never bytes.  pybind11's std::string caster takes bytes as well, in both overload
// passes, which would leave the bytes overload of write unreachable.
#pragma once

#include <pybind11/pybind11.h>

#include "interop/interpreter.h"
#include "interop/text.h"

namespace vantrel::text {

// Taken whole when the argument is loaded, so that no Python code can move a bytearray's
// buffer before the text is read from it.
struct Utf8Text {
    pybind11::object str;  // an exact str
};

}  // namespace vantrel::text

namespace pybind11::detail {

template <>
struct type_caster<vantrel::text::Utf8Text> {
    PYBIND11_TYPE_CASTER(vantrel::text::Utf8Text, const_name("str"));

    bool load(handle source, bool /*convert*/) {
        PyObject *raw = source.ptr();
        if (PyUnicode_Check(raw)) {
            if (!PyUnicode_AsUTF8AndSize(raw, nullptr)) {
                vantrel::clear_unencodable();  // lone surrogates: no UTF-8 form, so this is no text
                return false;
            }
            value.str = vantrel::checked(PyUnicode_FromObject(raw));  // a subclass's text, as str
            return true;
        }
        if (PyByteArray_Check(raw)) {
            value.str = vantrel::decode_utf8(vantrel::bytes_view(source));
            return true;
        }
        return false;
    }
};

}  // namespace pybind11::detail
