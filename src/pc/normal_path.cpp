/*
 * Builds NormalPath's one stored text. source_text draws bytes from whatever object is given, and
 * collapse_slashes merges each run of slashes into one. parse then hands the result to
 * os.path.abspath, turns separators into "/" before and after, and marks an existing directory
 * with a trailing "/". wpath and seg derive their forms from that stored text alone.
 */
#include "pc/normal_path.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "interop/numbers.h"
#include "interop/interpreter.h"
#include "interop/text.h"
#include "pc/platform_paths.h"

namespace py = pybind11;

namespace vantrel::pc {
namespace {

bool is_path_like(py::handle object) {
    // __fspath__ is looked up on the type rather than the instance, so an attribute set on one
    // object alone does not make it path-like.
    return static_cast<bool>(optional_attr(reinterpret_cast<PyObject *>(Py_TYPE(object.ptr())), interned<"__fspath__">()));
}

std::string bytes_of(py::handle text) { return text.cast<PathText>().bytes; }

std::string source_text(py::handle source) {
    // A path attribute is tried first, so another _Path passes on its already normal text.
    if (py::object path = optional_attr(source, interned<"path">())) {
        return bytes_of(path);
    }
    if (py::object as_posix = optional_attr(source, interned<"as_posix">())) {
        return bytes_of(as_posix());
    }
    if (PyUnicode_Check(source.ptr()) || PyBytes_Check(source.ptr()) || PyByteArray_Check(source.ptr())) {
        return bytes_of(source);
    }
    if (is_path_like(source)) {
        return bytes_of(checked(PyOS_FSPath(source.ptr())));
    }
    // Anything else falls back to its str(), turned to bytes by fs_encode.
    return fs_encode(py::str(source));
}

// Every run of slashes becomes one "/", in one pass; a leading pair stays a pair where it
// begins a network path.
std::string collapse_slashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // With a leading pair kept, one slash is written up front and the loop adds the other, so
    // "//srv//a" becomes "//srv/a"; otherwise it becomes "/srv/a".
    if (platform::keeps_leading_pair() && text.starts_with("//")) {
        out.push_back('/');
    }
    while (!text.empty()) {
        const size_t slash = text.find('/');
        out.append(text.substr(0, slash));
        if (slash == std::string_view::npos) {
            break;
        }
        out.push_back('/');
        // std::min covers text that ends in slashes, where find_first_not_of gives npos: "a//"
        // ends as "a/".
        text.remove_prefix(std::min(text.find_first_not_of('/', slash), text.size()));
    }
    return out;
}

}  // namespace

PathText NormalPath::parse(py::handle source) {
    std::string text = source_text(source);
    platform::forward_slashes(text);
    py::module_ os_path = import_module(interned<"os.path">());
    py::object absolute = call_method(os_path, interned<"abspath">(), fs_decode(collapse_slashes(text)));
    text = bytes_of(absolute);
    platform::forward_slashes(text);
    // The directory test runs once, at parse time; text.empty() keeps back() from reading an empty
    // string.
    if (call_method(os_path, interned<"isdir">(), absolute).cast<Truth>() && (text.empty() || text.back() != '/')) {
        text.push_back('/');
    }
    return {std::move(text)};
}

NormalPath::NormalPath(py::handle source) : path_(parse(source)) {}

PathText NormalPath::wpath() const {
    std::string text = path_.bytes;
    std::replace(text.begin(), text.end(), '/', '\\');
    return {std::move(text)};
}

PathText NormalPath::seg(int i) const {
    std::string_view rest(path_.bytes);
    // The trailing "/" is dropped first, so a directory's own name counts as the last segment.
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('/'), rest.size());
        // Empty pieces, such as the one before a leading "/", are skipped: "/a/b/" yields a and b,
        // so seg(0) is a and seg(-1) is b.
        if (end > 0) {
            parts.push_back(rest.substr(0, end));
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    const auto count = static_cast<long>(parts.size());
    // Negative i counts from the end: with 2 parts, -1 becomes 1 and -3 becomes -1, which raises.
    const long index = i < 0 ? i + count : i;
    if (index < 0 || index >= count) {
        PyErr_SetString(PyExc_IndexError, "segment index out of range");
        throw py::error_already_set();
    }
    return {std::string(parts[static_cast<size_t>(index)])};
}

}  // namespace vantrel::pc
