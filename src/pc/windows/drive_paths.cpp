// Paths on Windows: slash and backslash both separate, drives and network shares are roots, and
// a file's name is UTF-16, which the interpreter's file-system encoding (UTF-8, "surrogatepass")
// carries whole in the text.
#include "pc/platform_paths.h"

#include <pybind11/pybind11.h>

#include <algorithm>

#include "interop/interpreter.h"
#include "interop/text.h"

namespace vantrel::pc::platform {

void forward_slashes(std::string &text) { std::replace(text.begin(), text.end(), '\\', '/'); }

bool keeps_leading_pair() { return true; }

// Through the interpreter, so that the text means what os.fsdecode says it means; the C++
// library would read it in the ANSI code page.  In backslashes, which the extended-length and
// device prefixes (\\?\, \\.\) require of the whole path.
std::filesystem::path native_path(std::string_view text) {
    const pybind11::str decoded = fs_decode(text);
    Py_ssize_t size = 0;
    wchar_t *wide = PyUnicode_AsWideCharString(decoded.ptr(), &size);
    if (!wide) {
        throw pybind11::error_already_set();
    }
    std::wstring native(wide, static_cast<std::size_t>(size));
    PyMem_Free(wide);
    std::replace(native.begin(), native.end(), L'/', L'\\');
    return native;
}

PathText text_of(const std::filesystem::path &native) {
    const std::wstring &wide = native.native();
    return {fs_encode(checked(PyUnicode_FromWideChar(wide.data(), static_cast<Py_ssize_t>(wide.size()))))};
}

std::filesystem::path extension_of(const std::filesystem::path &file_name) {
    const std::wstring &name = file_name.native();
    return std::filesystem::path(name.substr(0, name.find(L':'))).extension();
}

const char *preferred_temp() { return "E:/__temp__/"; }

}  // namespace vantrel::pc::platform
