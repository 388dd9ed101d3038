// PathText: the text of a path, held as the bytes that name the file.  A str enters as
// os.fsencode gives it (a str without a byte form raises UnicodeEncodeError), bytes and
// bytearray as they are; any other type fails to convert.  It goes back to Python as the str
// that os.fsdecode gives.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "interop/text.h"

namespace vantrel::pc {

struct PathText {
    std::string bytes;
};

}  // namespace vantrel::pc

namespace pybind11::detail {

template <>
struct type_caster<vantrel::pc::PathText> {
    PYBIND11_TYPE_CASTER(vantrel::pc::PathText, const_name("str"));

    bool load(handle source, bool /*convert*/) {
        PyObject *raw = source.ptr();
        if (PyUnicode_Check(raw)) {
            value.bytes = vantrel::fs_encode(source);
        } else if (PyBytes_Check(raw) || PyByteArray_Check(raw)) {
            value.bytes = vantrel::bytes_view(source);
        } else {
            return false;
        }
        return true;
    }

    static handle cast(const vantrel::pc::PathText &text, return_value_policy, handle) {
        return vantrel::fs_decode(text.bytes).release();
    }
};

}  // namespace pybind11::detail
