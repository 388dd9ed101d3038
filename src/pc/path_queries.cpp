// The live queries of _Path: what the file system says about the path right now.
#include "pc/normal_path.h"

#include <system_error>
#include <utility>

#include "pc/platform_paths.h"

namespace fs = std::filesystem;

namespace vantrel::pc {

// In the platform's own separators, which Windows' extended-length and device paths (\\?\,
// \\.\) require throughout.
fs::path NormalPath::native() const { return platform::native_path(path_.bytes).make_preferred(); }

// The system calls would cut a path at its first NUL and answer for the text before it, a
// different file; such a path names no file, so the file system is not asked at all.
fs::file_type NormalPath::kind() const {
    if (path_.bytes.find('\0') != std::string::npos) {
        return fs::file_type::not_found;
    }
    return platform::file_kind(native());
}

bool NormalPath::exists() const {
    const fs::file_type k = kind();
    return k != fs::file_type::not_found && k != fs::file_type::none;
}

bool NormalPath::is_file() const { return kind() == fs::file_type::regular; }

bool NormalPath::is_dir() const { return marked_dir() || kind() == fs::file_type::directory; }

std::optional<std::uintmax_t> NormalPath::size() const {
    if (!is_file()) {
        return std::nullopt;
    }
    const fs::path file = native();
    std::error_code error;
    const std::uintmax_t bytes = platform::file_size(file, error);
    if (error) {
        throw fs::filesystem_error("file_size", file, error);
    }
    return bytes;
}

// One kind query answers both "file?" and "directory?", so the two agree on one moment.
PathText NormalPath::name() const {
    const fs::file_type k = kind();
    if (k == fs::file_type::regular) {
        return platform::text_of(native().stem());
    }
    if (marked_dir() || k == fs::file_type::directory) {
        // "/a/docs/" names docs through its parent path "/a/docs"; a directory that came
        // after the _Path has no "/" and is its own last component.
        const fs::path folder = native();
        return platform::text_of((marked_dir() ? folder.parent_path() : folder).filename());
    }
    return {};
}

// Never the C library's tolower: under a Latin-1 locale it rewrites the bytes of UTF-8
// characters.
PathText NormalPath::ext() const {
    std::string text = platform::text_of(platform::extension_of(native().filename())).bytes;
    if (!text.empty() && text.front() == '.') {
        text.erase(0, 1);
    }
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return {std::move(text)};
}

}  // namespace vantrel::pc
