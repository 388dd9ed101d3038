/*
 * Appends the source lines that a module's own line table holds for one address. It copies the
 * header, checks that every array lies within the table's stated size, binary-searches the sorted
 * sites for an exact match, then walks that site's chain of entries.
 */
#include "errors/line_table.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "errors/line_table_format.h"

namespace vantrel::errors {
namespace {

// The table's parts, each checked to lie within its size.
struct Parts {
    const std::byte *table;
    line_table::Header header;

    // The count is checked by dividing the remaining bytes, so `count * sizeof` cannot overflow:
    // with size 100 and offset 92, at most (100-92)/8 = 1 eight-byte Site fits.
    template <typename Part>
    bool holds(std::uint32_t offset, std::uint64_t count) const {
        return offset % alignof(Part) == 0 && offset <= header.size &&
               count <= (header.size - offset) / sizeof(Part);
    }

    bool valid() const {
        return std::memcmp(header.magic, line_table::magic, sizeof header.magic) == 0 &&
               header.version == line_table::version && holds<line_table::Site>(header.sites, header.site_count) &&
               holds<line_table::Entry>(header.entries, header.entry_count) &&
               holds<std::uint32_t>(header.files, header.file_count);
    }

    template <typename Part>
    const Part *at(std::uint32_t offset) const {
        return reinterpret_cast<const Part *>(table + offset);
    }

    // An index or offset out of range gives an empty name, and strnlen stops an unterminated name
    // at the table's end.
    std::string_view file(std::uint32_t index) const {
        if (index >= header.file_count) {
            return {};
        }
        const std::uint32_t offset = at<std::uint32_t>(header.files)[index];
        if (offset >= header.size) {
            return {};
        }
        const auto *name = reinterpret_cast<const char *>(table + offset);
        return {name, strnlen(name, header.size - offset)};
    }
};

}  // namespace

void append_table_lines(const std::byte *table, std::uintptr_t address, std::vector<SourceLine> &lines) {
    Parts parts{table, {}};
    // Copying the header out avoids assuming anything about the table's alignment.
    std::memcpy(&parts.header, table, sizeof parts.header);
    // A site address is 32 bits, so a larger address can match none.
    if (!parts.valid() || address > UINT32_MAX) {
        return;
    }
    const auto *sites = parts.at<line_table::Site>(parts.header.sites);
    const auto *end = sites + parts.header.site_count;
    // Only an exact match counts: an address between two sites gives nothing.
    const auto *site = std::lower_bound(sites, end, address,
                                        [](const line_table::Site &site, std::uintptr_t address) { return site.address < address; });
    if (site == end || site->address != address) {
        return;
    }
    const auto *entries = parts.at<line_table::Entry>(parts.header.entries);
    // The chain ends at its flagged entry, or at the array's end if no entry is flagged.
    for (std::uint32_t index = site->chain; index < parts.header.entry_count; ++index) {
        const line_table::Entry &entry = entries[index];
        const std::string_view file = parts.file(entry.file & ~line_table::last_entry);
        if (!file.empty()) {
            lines.push_back({file, static_cast<int>(entry.line)});
        }
        if (entry.file & line_table::last_entry) {
            break;
        }
    }
}

}  // namespace vantrel::errors
