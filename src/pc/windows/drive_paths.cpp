// Paths on Windows: slash and backslash both separate, drives and network shares are roots, and
// a file's name is UTF-16, which the interpreter's file-system encoding (UTF-8, "surrogatepass")
// carries whole in the text.
#include "pc/platform_paths.h"

#include <windows.h>

#include <pybind11/pybind11.h>

#include <algorithm>

#include "interop/interpreter.h"
#include "interop/text.h"

namespace vantrel::pc::platform {

void forward_slashes(std::string &text) { std::replace(text.begin(), text.end(), '\\', '/'); }

bool keeps_leading_pair() { return true; }

// Through the interpreter, so that the text means what os.fsdecode says it means; the C++
// library would read it in the ANSI code page.
std::filesystem::path native_path(std::string_view text) {
    const pybind11::str decoded = fs_decode(text);
    Py_ssize_t size = 0;
    wchar_t *wide = PyUnicode_AsWideCharString(decoded.ptr(), &size);
    if (!wide) {
        throw pybind11::error_already_set();
    }
    std::filesystem::path native(std::wstring(wide, static_cast<std::size_t>(size)));
    PyMem_Free(wide);
    return native;
}

PathText text_of(const std::filesystem::path &native) {
    const std::wstring &wide = native.native();
    return {fs_encode(checked(PyUnicode_FromWideChar(wide.data(), static_cast<Py_ssize_t>(wide.size()))))};
}

namespace {

// The file opened only to be asked about, links followed, as os.stat opens it: directories and
// devices included, nothing shut out.
HANDLE open_for_attributes(const std::filesystem::path &native) {
    return CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

// Through the system's own calls: the C runtime's stat, which the C++ library uses, refuses
// extended-length and device paths and the reserved device names.
std::filesystem::file_type file_kind(const std::filesystem::path &native) {
    const HANDLE file = open_for_attributes(native);
    if (file == INVALID_HANDLE_VALUE) {
        // A file that no one may open (a system's paging file) still has attributes.
        const DWORD attributes = GetFileAttributesW(native.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return std::filesystem::file_type::not_found;
        }
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? std::filesystem::file_type::directory
                                                     : std::filesystem::file_type::regular;
    }
    std::filesystem::file_type kind = std::filesystem::file_type::character;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information)) {
        kind = information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? std::filesystem::file_type::directory
                                                                       : std::filesystem::file_type::regular;
    }
    CloseHandle(file);
    return kind;
}

std::uintmax_t file_size(const std::filesystem::path &native, std::error_code &error) {
    const HANDLE file = open_for_attributes(native);
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
    }
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return error ? static_cast<std::uintmax_t>(-1) : static_cast<std::uintmax_t>(size.QuadPart);
}

std::filesystem::path extension_of(const std::filesystem::path &file_name) {
    const std::wstring &name = file_name.native();
    return std::filesystem::path(name.substr(0, name.find(L':'))).extension();
}

const char *preferred_temp() { return "E:/__temp__/"; }

}  // namespace vantrel::pc::platform
