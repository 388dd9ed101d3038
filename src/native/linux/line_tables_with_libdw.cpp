// The line tables on Linux: the DWARF of each loaded object, read by elfutils' libdw from the
// object's own file, where the dynamic loader put it.  Never from the network, and no file is
// opened that a child program could inherit.
#include <dwarf.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "native/line_tables.h"

namespace vantrel::native {
namespace {

// Objects are reported with their files already open: no file is ever looked for, neither an
// object's nor a separate debug-info file (whose lookup would also ask a debuginfod server
// whenever DEBUGINFOD_URLS is set).
int find_nothing(Dwfl_Module *, void **, const char *, Dwarf_Addr, char **, Elf **) { return -1; }
int find_no_debuginfo(Dwfl_Module *, void **, const char *, Dwarf_Addr, const char *, const char *, GElf_Word,
                      char **) {
    return -1;
}

const Dwfl_Callbacks callbacks = {
    .find_elf = find_nothing,
    .find_debuginfo = find_no_debuginfo,
    .section_address = nullptr,
    .debuginfo_path = nullptr,
};

// A loaded object as the dynamic loader placed it.
struct LoadedObject {
    const char *file;  // the loader's, kept while the object is loaded
    ElfW(Addr) bias;
    std::uintptr_t start;  // its lowest segment: no two loaded objects share it
};

std::optional<LoadedObject> loaded_object_at(std::uintptr_t address) {
    struct Search {
        std::uintptr_t address;
        std::optional<LoadedObject> found;
    } search{address, std::nullopt};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto &search = *static_cast<Search *>(data);
            std::uintptr_t start = UINTPTR_MAX;
            bool holds = false;
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD) {
                    const std::uintptr_t low = info->dlpi_addr + segment.p_vaddr;
                    start = std::min(start, low);
                    holds = holds || (search.address >= low && search.address - low < segment.p_memsz);
                }
            }
            if (!holds) {
                return 0;
            }
            // The main program is the one object without a name.
            const char *name = info->dlpi_name;
            search.found = LoadedObject{*name ? name : "/proc/self/exe", info->dlpi_addr, start};
            return 1;
        },
        &search);
    return search.found;
}

std::string source_path(const char *file, const char *directory) {
    // A packaged build records its folder as "."; joining that would only add "./".
    if (file[0] == '/' || !directory || std::string_view(directory) == ".") {
        return file;
    }
    return std::string(directory) + "/" + file;
}

// The DIEs of the inlined calls that hold `pc`, outermost first, found by descending from
// `parent` only into the scopes that hold it: a unit's types and the functions that do not
// hold `pc` are skipped whole.
void find_inlined_calls(Dwarf_Die *parent, Dwarf_Addr pc, std::vector<Dwarf_Die> &calls) {
    Dwarf_Die child;
    if (dwarf_child(parent, &child) != 0) {
        return;
    }
    do {
        switch (dwarf_tag(&child)) {
            case DW_TAG_namespace:
                find_inlined_calls(&child, pc, calls);  // holds functions but has no range
                break;
            case DW_TAG_inlined_subroutine:
            case DW_TAG_subprogram:
            case DW_TAG_lexical_block:
                if (dwarf_haspc(&child, pc) == 1) {
                    if (dwarf_tag(&child) == DW_TAG_inlined_subroutine) {
                        calls.push_back(child);
                    }
                    find_inlined_calls(&child, pc, calls);
                    return;
                }
                break;
            default:
                break;
        }
    } while (dwarf_siblingof(&child, &child) == 0);
}

// The line of the code at `address`, then the call sites of the inlined calls that hold it,
// out to the function that holds them all.
void append_lines(Dwfl_Module *module, std::uintptr_t address, std::vector<FoundLine> &lines) {
    Dwfl_Line *record = dwfl_module_getsrc(module, address);
    int line = 0;
    const char *file = record ? dwfl_lineinfo(record, nullptr, &line, nullptr, nullptr, nullptr) : nullptr;
    if (!file) {
        return;
    }
    const char *directory = dwfl_line_comp_dir(record);
    lines.push_back({source_path(file, directory), line});

    Dwarf_Addr bias = 0;
    Dwarf_Die *unit = dwfl_module_addrdie(module, address, &bias);
    Dwarf_Files *files = nullptr;
    if (!unit || dwarf_getsrcfiles(unit, &files, nullptr) != 0) {
        return;
    }
    std::vector<Dwarf_Die> calls;
    find_inlined_calls(unit, address - bias, calls);
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        Dwarf_Attribute attribute;
        Dwarf_Word call_file = 0, call_line = 0;
        if (dwarf_formudata(dwarf_attr(&*call, DW_AT_call_file, &attribute), &call_file) != 0 ||
            dwarf_formudata(dwarf_attr(&*call, DW_AT_call_line, &attribute), &call_line) != 0) {
            continue;
        }
        if (const char *caller = dwarf_filesrc(files, call_file, nullptr, nullptr)) {
            lines.push_back({source_path(caller, directory), static_cast<int>(call_line)});
        }
    }
}

// One session for the process, told of each object when its first address is looked up.
class Session {
public:
    bool read(std::uintptr_t address, std::vector<FoundLine> &lines) {
        start_afresh_after_unloads();
        const std::optional<LoadedObject> object = loaded_object_at(address);
        if (!session_ || !object) {
            return false;
        }
        auto [entry, fresh] = modules_.try_emplace(object->start);
        if (fresh) {
            entry->second = report(*object);
        }
        if (!entry->second) {
            modules_.erase(entry);  // tried again after the next load
            return false;
        }
        append_lines(entry->second, address, lines);
        return true;
    }

    // libelf maps each file read-only, so its pages are never changed: dropped, they are read
    // again from the file.
    void release_file_pages() {
        const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        for (const auto &[start, module] : modules_) {
            Dwarf_Addr bias = 0;
            Elf *elf = dwfl_module_getelf(module, &bias);
            std::size_t size = 0;
            char *file = elf ? elf_rawfile(elf, &size) : nullptr;
            if (file) {
                const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(file) & ~(page - 1);
                madvise(reinterpret_cast<void *>(first), reinterpret_cast<std::uintptr_t>(file) + size - first, MADV_DONTNEED);
            }
        }
    }

private:
    void start_afresh_after_unloads() {
        const std::uint64_t unloads = loader_events().unloads;
        if (session_ && unloads == unloads_) {
            return;
        }
        if (session_) {
            dwfl_end(session_);
        }
        session_ = dwfl_begin(&callbacks);
        modules_.clear();
        unloads_ = unloads;
    }

    Dwfl_Module *report(const LoadedObject &object) {
        const int fd = open(object.file, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        dwfl_report_begin_add(session_);
        // The loader's bias, to which the file's own segment addresses add.
        Dwfl_Module *module =
            dwfl_report_elf(session_, object.file, object.file, fd, object.bias, /*add_p_vaddr=*/true);
        dwfl_report_end(session_, nullptr, nullptr);
        if (!module) {
            close(fd);  // taken by libdw only on success
        }
        return module;
    }

    Dwfl *session_ = nullptr;
    std::uint64_t unloads_ = 0;
    std::unordered_map<std::uintptr_t, Dwfl_Module *> modules_;
};

// Never destroyed: translations may run while the process exits.
Session &session() {
    static auto *session = new Session;
    return *session;
}

}  // namespace

LoaderEvents loader_events() noexcept {
    LoaderEvents events;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t size, void *data) {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs) {
                *static_cast<LoaderEvents *>(data) = {info->dlpi_adds, info->dlpi_subs};
            }
            return 1;
        },
        &events);
    return events;
}

bool read_source_lines(std::uintptr_t address, std::vector<FoundLine> &lines) { return session().read(address, lines); }

void release_file_pages() noexcept { session().release_file_pages(); }

}  // namespace vantrel::native
