#include "pc/locations.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "interop/interpreter.h"
#include "interop/text.h"
#include "pc/path_text.h"

namespace py = pybind11;
namespace fs = std::filesystem;

namespace vantrel::pc {
namespace {

py::object path_class() { return import_module("vantrel.pc.Path").attr("Path"); }

fs::path working_directory() {
    std::error_code error;
    fs::path directory = fs::current_path(error);
    if (error) {
        throw fs::filesystem_error("current_path()", error);
    }
    return directory;
}

}  // namespace

PathTypeHint _loc::temp() const {
    py::object directory = import_module("tempfile").attr("gettempdir")();
    return PathTypeHint(path_class()(py::str(directory)));
}

PathTypeHint _loc::script() const {
    py::object main_module = import_module("sys").attr("modules")["__main__"];
    // The parent keeps the separators __file__ was written with; a bare file name has none.
    const py::object file = optional_attr(main_module, interned<"__file__">());
    const fs::path directory = file ? fs::path(file.cast<PathText>().bytes).parent_path() : working_directory();
    return PathTypeHint(path_class()(fs_decode(directory.native())));
}

PathTypeHint _loc::cache() const {
    py::object cache = script().attr("child")("/__pycache__/");
    cache.attr("mkdir")();
    return PathTypeHint(cache);
}

}  // namespace vantrel::pc
