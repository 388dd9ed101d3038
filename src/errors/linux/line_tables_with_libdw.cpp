// The line tables on Linux: a module of this build carries its own, which it exports under
// the build's tagged name; every other object's lines are the DWARF of its own file, read by
// elfutils' libdw.  A file is read only while it is still the object that was loaded (the
// same GNU build id), never from the network, and through a read-only mapping of ours: no
// descriptor stays open, and the pages read can be let go.
#include <dwarf.h>
#include <elfutils/libdwelf.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "errors/linux/loaded_export.h"
#include "errors/platform.h"

namespace vantrel::errors {
namespace {

// The GNU build id in the notes of `notes`, `size` bytes, or empty.
std::string_view build_id_in(const std::byte *notes, std::size_t size) {
    std::size_t at = 0;
    while (size - at >= sizeof(ElfW(Nhdr))) {
        ElfW(Nhdr) note;
        std::memcpy(&note, notes + at, sizeof note);
        const std::size_t name = at + sizeof note;
        const std::size_t description = name + ((note.n_namesz + 3) & ~std::size_t{3});
        const std::size_t next = description + ((note.n_descsz + 3) & ~std::size_t{3});
        if (next > size || next <= at) {
            break;
        }
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
            std::memcmp(notes + name, "GNU", 4) == 0) {
            return {reinterpret_cast<const char *>(notes + description), note.n_descsz};
        }
        at = next;
    }
    return {};
}

// Where the loader placed an object, read from its program headers in memory.
struct Placement {
    LoadedObject object;
    std::string file;  // empty for the main program
    std::string_view build_id;  // in the loaded image
};

Placement placement_of(const dl_phdr_info &info) {
    Placement placement;
    placement.object.start = UINTPTR_MAX;
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info.dlpi_phdr[i];
        const std::uintptr_t low = info.dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD) {
            placement.object.start = std::min(placement.object.start, low);
            placement.object.end = std::max(placement.object.end, low + segment.p_memsz);
        } else if (segment.p_type == PT_NOTE && placement.build_id.empty()) {
            placement.build_id = build_id_in(reinterpret_cast<const std::byte *>(low), segment.p_memsz);
        }
    }
    placement.file = info.dlpi_name;
    placement.object.base = info.dlpi_addr;  // a line table counts from the file's own addresses
    placement.object.identity = placement.file + '\0' + std::string(placement.build_id);
    return placement;
}

bool holds(const dl_phdr_info &info, std::uintptr_t address) {
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info.dlpi_phdr[i];
        const std::uintptr_t low = info.dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= low && address - low < segment.p_memsz) {
            return true;
        }
    }
    return false;
}

// The objects for which `wanted` holds, in the loader's order.  Nothing may unwind through
// the loader: an allocation that fails ends the walk, and the failure is thrown after it.
template <typename Wanted>
std::vector<Placement> placements(Wanted wanted) {
    struct Walk {
        Wanted &wanted;
        std::vector<Placement> found;
        bool failed = false;
    } walk{wanted, {}, false};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto &walk = *static_cast<Walk *>(data);
            try {
                if (walk.wanted(*info)) {
                    walk.found.push_back(placement_of(*info));
                }
                return 0;
            } catch (...) {
                walk.failed = true;
                return 1;
            }
        },
        &walk);
    if (walk.failed) {
        throw std::bad_alloc();
    }
    return std::move(walk.found);
}

// The table that the object exports under this build's name, if it is a module of this build:
// taken only if it lies in the object itself, not in one the object depends on.
const std::byte *line_table_of(const Placement &placement) {
    const auto *table = static_cast<const std::byte *>(
        loaded_export(placement.file.c_str(), VANTREL_PROCESS_WIDE_NAME("line_table")));
    const auto address = reinterpret_cast<std::uintptr_t>(table);
    return address >= placement.object.start && address < placement.object.end ? table : nullptr;
}

// Objects are reported with their files already mapped: no file is ever looked for, neither an
// object's nor a separate debug-info file (whose lookup would also ask a debuginfod server
// whenever DEBUGINFOD_URLS is set).
int give_mapped_file(Dwfl_Module *, void **mapped, const char *, Dwarf_Addr, char **, Elf **elf);
int find_no_debuginfo(Dwfl_Module *, void **, const char *, Dwarf_Addr, const char *, const char *, GElf_Word,
                      char **) {
    return -1;
}

const Dwfl_Callbacks callbacks = {
    .find_elf = give_mapped_file,
    .find_debuginfo = find_no_debuginfo,
    .section_address = nullptr,
    .debuginfo_path = nullptr,
};

// An object's file, mapped read-only by us: libelf reads it in place and never maps, copies or
// changes it, so its pages can always be let go and are read again from the file.
class MappedFile {
public:
    static std::unique_ptr<MappedFile> open(const std::string &file) {
        const int fd = ::open(file.empty() ? "/proc/self/exe" : file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        struct stat status {};
        void *data = MAP_FAILED;
        if (fstat(fd, &status) == 0 && status.st_size > 0) {
            data = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        }
        close(fd);
        if (data == MAP_FAILED) {
            return nullptr;
        }
        auto mapped = std::unique_ptr<MappedFile>(new MappedFile(data, static_cast<std::size_t>(status.st_size)));
        mapped->elf_ = elf_memory(static_cast<char *>(data), mapped->size_);
        if (!mapped->elf_) {
            return nullptr;
        }
        return mapped;
    }

    ~MappedFile() {
        if (elf_) {
            elf_end(elf_);
        }
        munmap(data_, size_);
    }

    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    std::string_view build_id() const {
        const void *bits = nullptr;
        const ssize_t size = dwelf_elf_gnu_build_id(elf_, &bits);
        return size > 0 ? std::string_view(static_cast<const char *>(bits), static_cast<std::size_t>(size)) : "";
    }

    // Taken by libdw, which ends it with the session's module.
    Elf *give_elf() { return std::exchange(elf_, nullptr); }

    void release_pages() const { madvise(data_, size_, MADV_DONTNEED); }

private:
    MappedFile(void *data, std::size_t size) : data_(data), size_(size) {}

    void *data_;
    std::size_t size_;
    Elf *elf_ = nullptr;
};

int give_mapped_file(Dwfl_Module *, void **mapped, const char *, Dwarf_Addr, char **, Elf **elf) {
    *elf = static_cast<MappedFile *>(*mapped)->give_elf();
    return -1;  // no descriptor: the Elf reads the mapping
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
    bool read(const LoadedObject &object, std::uintptr_t address, std::vector<FoundLine> &lines) {
        if (!session_) {
            return false;
        }
        auto [entry, fresh] = modules_.try_emplace(object.start);
        if (fresh) {
            entry->second = report(object);
        }
        if (!entry->second.module) {
            modules_.erase(entry);  // tried again after the next load
            return false;
        }
        if (entry->second.file) {
            append_lines(entry->second.module, address, lines);
        }
        return true;
    }

    // The session keeps the modules reported again and drops the others.
    void forget(const LoadedObject &object) {
        auto gone = modules_.extract(object.start);  // its file unmapped after libdw let go of it
        if (!session_ || gone.empty()) {
            return;
        }
        dwfl_report_begin(session_);
        for (const auto &[start, reported] : modules_) {
            Dwarf_Addr low = 0, high = 0;
            const char *name = dwfl_module_info(reported.module, nullptr, &low, &high, nullptr, nullptr, nullptr, nullptr);
            dwfl_report_module(session_, name, low, high);
        }
        dwfl_report_end(session_, nullptr, nullptr);
    }

    void release_file_pages() const {
        for (const auto &[start, reported] : modules_) {
            if (reported.file) {
                reported.file->release_pages();
            }
        }
    }

private:
    // A module whose file is not the loaded object's has no lines: its file stays null.
    struct Reported {
        Dwfl_Module *module = nullptr;
        std::unique_ptr<MappedFile> file;
    };

    Reported report(const LoadedObject &object) {
        std::vector<Placement> found =
            placements([&](const dl_phdr_info &info) { return holds(info, object.start); });
        if (found.empty() || found.front().object.identity != object.identity) {
            return {};
        }
        const Placement &placement = found.front();
        std::unique_ptr<MappedFile> file = MappedFile::open(placement.file);
        if (!file) {
            return {};
        }
        dwfl_report_begin_add(session_);
        Dwfl_Module *module = dwfl_report_module(session_, placement.file.empty() ? "/proc/self/exe" : placement.file.c_str(),
                                                 object.start, object.end);
        dwfl_report_end(session_, nullptr, nullptr);
        if (!module) {
            return {};
        }
        if (placement.build_id.empty() || file->build_id() != placement.build_id) {
            return {module, nullptr};  // another file now, or one that cannot be told apart
        }
        void **slot = nullptr;
        dwfl_module_info(module, &slot, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        *slot = file.get();
        return {module, std::move(file)};
    }

    Dwfl *session_ = dwfl_begin(&callbacks);
    std::unordered_map<std::uintptr_t, Reported> modules_;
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

std::optional<LoadedObject> loaded_object_at(std::uintptr_t address) {
    std::vector<Placement> found = placements([&](const dl_phdr_info &info) { return holds(info, address); });
    if (found.empty()) {
        return std::nullopt;
    }
    found.front().object.line_table = line_table_of(found.front());
    return std::move(found.front().object);
}

std::vector<LoadedObject> loaded_objects() {
    std::vector<LoadedObject> objects;
    for (Placement &placement : placements([](const dl_phdr_info &) { return true; })) {
        objects.push_back(std::move(placement.object));
    }
    return objects;
}

bool read_source_lines(const LoadedObject &object, std::uintptr_t address, std::vector<FoundLine> &lines) {
    return session().read(object, address, lines);
}

void forget_object(const LoadedObject &object) noexcept { session().forget(object); }

void release_file_pages() noexcept { session().release_file_pages(); }

}  // namespace vantrel::errors
