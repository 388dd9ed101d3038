// The line table that each module carries of its own code: for every call instruction of the
// module, the source lines that the native stack trace shows for a frame stopped there.  Made
// at build time from the module's DWARF by tools/make_line_table.py (which writes this format),
// linked into a read-only section of the module, read from the module's memory.
//
// Everything is little-endian, each field four bytes, each offset counted from the table's
// first byte.  A reader that meets another magic or version reads nothing from the table.
//
//   LineTableHeader
//   Site[site_count]     sorted by address, no two alike
//   Entry[...]           the chains of lines, one after another, shared by the sites that
//                        show the same lines
//   uint32_t[file_count] the offset of each file name
//   names                UTF-8, each followed by a NUL
//
// What a site shows is what the DWARF shows at the call instruction's last byte: the line of
// that byte, then the call site of each inlined call that holds it, innermost first, out to
// the function that holds them all; libdw reads the same from the module's file.  Entries of
// line 0 (code that the compiler made and no source line holds) are left out; a site whose
// chain would be empty is left out whole.  One kind of site differs from libdw's reading: a
// call at the very start of a function's cold part (GCC's .cold), which libdw finds in no unit
// and gives no line, has here the lines that its unit's line program holds for it.
#pragma once

#include <cstdint>

namespace vantrel::errors::line_table {

inline constexpr char magic[8] = {'v', 't', 'l', 'i', 'n', 'e', 's', '\0'};
inline constexpr std::uint32_t version = 1;

struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t size;        // of the whole table, header included
    std::uint32_t site_count;
    std::uint32_t sites;       // offset of the Site array
    std::uint32_t entries;     // offset of the Entry array
    std::uint32_t entry_count;
    std::uint32_t files;       // offset of the file name offsets
    std::uint32_t file_count;
};

struct Site {
    std::uint32_t address;  // of the call instruction's last byte, from the module's base
    std::uint32_t chain;    // index of the chain's first entry
};

struct Entry {
    std::uint32_t file;  // index of the file name; last_entry set on the chain's last entry
    std::uint32_t line;
};

inline constexpr std::uint32_t last_entry = 0x8000'0000;

}  // namespace vantrel::errors::line_table
