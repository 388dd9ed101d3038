// Paths on Linux: "/" alone separates, the bytes of the text are the file's name, and the
// temporary directory is the interpreter's (a drive folder would be relative here).
#include "pc/platform_paths.h"

namespace vantrel::pc::platform {

void forward_slashes(std::string &) {}

bool keeps_leading_pair() { return false; }

std::filesystem::path native_path(std::string_view text) { return std::filesystem::path(text); }

PathText text_of(const std::filesystem::path &native) { return {native.native()}; }

std::filesystem::file_type file_kind(const std::filesystem::path &native) {
    std::error_code ignored;
    return std::filesystem::status(native, ignored).type();
}

std::uintmax_t file_size(const std::filesystem::path &native, std::error_code &error) {
    return std::filesystem::file_size(native, error);
}

std::filesystem::path extension_of(const std::filesystem::path &file_name) { return file_name.extension(); }

const char *preferred_temp() { return nullptr; }

}  // namespace vantrel::pc::platform
