// Preloaded by a test: counts the lines that libdw is asked for, which is how the line lookup
// reads an object's DWARF, so a test can see which errors read lines again.
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <link.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<unsigned long> reads{0};

using GetSrc = Dwfl_Line *(*)(Dwfl_Module *, Dwarf_Addr);

// libdw's own: it is loaded with the module that uses it, out of RTLD_NEXT's reach, and a
// repaired wheel carries it under another name (libdw-<hash>.so).
GetSrc real_getsrc() {
    const char *found = nullptr;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const char *slash = std::strrchr(info->dlpi_name, '/');
            if (std::strncmp(slash ? slash + 1 : info->dlpi_name, "libdw", 5) != 0) {
                return 0;
            }
            *static_cast<const char **>(data) = info->dlpi_name;
            return 1;
        },
        &found);
    void *libdw = found ? dlopen(found, RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    void *getsrc = libdw ? dlsym(libdw, "dwfl_module_getsrc") : nullptr;
    if (!getsrc) {
        std::abort();  // a count that is never made must not read as none
    }
    return reinterpret_cast<GetSrc>(getsrc);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Dwfl_Line *dwfl_module_getsrc(Dwfl_Module *module, Dwarf_Addr address) {
    static const GetSrc real = real_getsrc();
    reads.fetch_add(1, std::memory_order_relaxed);
    return real(module, address);
}

extern "C" __attribute__((visibility("default"))) unsigned long counted_line_reads() { return reads.load(); }
