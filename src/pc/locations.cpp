#include "pc/locations.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "interop/interpreter.h"
#include "interop/numbers.h"
#include "interop/text.h"
#include "pc/path_text.h"
#include "pc/platform_paths.h"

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
    py::object gettempdir = import_module("tempfile").attr("gettempdir");
    if (const char *preferred = platform::preferred_temp()) {
        py::object folder = path_class()(preferred);
        if (folder.attr("exists").cast<Truth>()) {
            return PathTypeHint(folder);
        }
    }
    return PathTypeHint(path_class()(py::str(gettempdir())));
}

PathTypeHint _loc::script() const {
    py::object main_module = import_module("sys").attr("modules")["__main__"];
    // The parent keeps the separators __file__ was written with; a bare file name has none.
    const py::object file = optional_attr(main_module, interned<"__file__">());
    const fs::path directory = file ? platform::native_path(file.cast<PathText>().bytes).parent_path() : working_directory();
    return PathTypeHint(path_class()(fs_decode(platform::text_of(directory).bytes)));
}

// The folder is made before its path, which then names a directory and ends with "/" on the
// first read as on every later one.
PathTypeHint _loc::cache() const {
    py::object script_folder = script();
    script_folder.attr("child")("/__pycache__/").attr("mkdir")();
    return PathTypeHint(script_folder.attr("child")("/__pycache__/"));
}

}  // namespace vantrel::pc
