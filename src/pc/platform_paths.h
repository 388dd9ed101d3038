// What a path is on this platform: which characters separate its parts, what a leading pair of
// separators means, how its text names a file for the C++ library, and where loc.temp looks
// first.  One implementation per platform, chosen by the build.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "pc/path_text.h"

namespace vantrel::pc::platform {

// Writes every separator of `text` as "/" (on Windows the backslash is one too).
void forward_slashes(std::string &text);

// Whether a path that starts with two separators keeps them as a pair: on Windows they begin a
// network or device path (\\server\share, \\?\C:\...), which one separator would move to the
// current drive.
bool keeps_leading_pair();

// The native path of path text, and back: each names the same file as the other.
std::filesystem::path native_path(std::string_view text);
PathText text_of(const std::filesystem::path &native);

// What the native path names, links followed: not_found when nothing (or nothing that can be
// asked); a device (NUL, COM1 on Windows) is a character file.  And a regular file's size, or
// an error.  Answered as the interpreter's os.path answers.
std::filesystem::file_type file_kind(const std::filesystem::path &native);
std::uintmax_t file_size(const std::filesystem::path &native, std::error_code &error);

// The extension of a file name as the platform's C++ library finds it (on Windows, in the name
// before an alternate data stream's ":").
std::filesystem::path extension_of(const std::filesystem::path &file_name);

// The folder loc.temp takes when it exists, ahead of the interpreter's temporary directory;
// null where there is none.
const char *preferred_temp();

}  // namespace vantrel::pc::platform
