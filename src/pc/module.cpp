// vantrel.pc._pc: normalised file-system paths, their live queries and well-known locations.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "binding/bound_class.h"
#include "binding/module.h"
#include "interop/numbers.h"
#include "pc/locations.h"
#include "pc/normal_path.h"
#include "pc/path_type_hint.h"

namespace py = pybind11;
using vantrel::pc::_loc;
using vantrel::pc::NormalPath;
using vantrel::pc::PathTypeHint;

VANTREL_MODULE(_pc, m) {
    // No constructor: only the name, which read from the package vantrel.pc is the Python
    // class Path of vantrel.pc.Path.
    vantrel::class_<PathTypeHint>(m, "Path").attr("__module__") = ".Path";

    // The constructor takes any object through NormalPath's own parsing; exists, is_file, is_dir
    // and size ask the file system again on every read, while path, wpath, name and ext come from
    // the text stored at construction.
    vantrel::class_<NormalPath>(m, "_Path")
        .def(py::init<py::handle>())
        .def_static("_parse", &NormalPath::parse)
        .def("seg", [](const NormalPath &self, vantrel::Integer<int> i) { return self.seg(i); }, py::arg("i") = -1,
             "seg(self, i: int = -1) -> str\n--\n\nReturns segment of path split by '/'\n(Ignores last slash)")
        .def("__str__", &NormalPath::path)
        .def("__repr__", &NormalPath::path)
        .def_property_readonly("path", &NormalPath::path)
        .def_property_readonly("wpath", &NormalPath::wpath)
        .def_property_readonly("_pure", &NormalPath::native)
        .def_property_readonly("ext", &NormalPath::ext)
        .def_property_readonly("size", &NormalPath::size)
        .def_property_readonly("name", &NormalPath::name)
        .def_property_readonly("exists", &NormalPath::exists)
        .def_property_readonly("is_file", &NormalPath::is_file)
        .def_property_readonly("is_dir", &NormalPath::is_dir);

    // _loc holds no state: temp, script and cache are recomputed on every read, so a changed
    // working directory or __main__ shows at once.
    vantrel::class_<_loc> loc(m, "_loc");
    loc.def(py::init<>())
        .def_property_readonly("temp", &_loc::temp)
        .def_property_readonly("script", &_loc::script)
        .def_property_readonly("cache", &_loc::cache);

    // One instance is made at import and exposed as loc, so callers read loc.temp, loc.script and
    // loc.cache without building their own.
    m.attr("loc") = loc();
}
