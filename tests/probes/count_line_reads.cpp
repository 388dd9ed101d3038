// Preloaded by a test: counts the lines that libdw is asked for, which is how the line lookup
// reads an object's DWARF, so a test can see which errors read lines again.
#include <dlfcn.h>
#include <elfutils/libdwfl.h>

#include <atomic>

namespace {
std::atomic<unsigned long> reads{0};
}

extern "C" __attribute__((visibility("default"))) Dwfl_Line *dwfl_module_getsrc(Dwfl_Module *module, Dwarf_Addr address) {
    using GetSrc = Dwfl_Line *(*)(Dwfl_Module *, Dwarf_Addr);
    // libdw is loaded with the module that uses it, out of RTLD_NEXT's reach.
    static const auto real =
        reinterpret_cast<GetSrc>(dlsym(dlopen("libdw.so.1", RTLD_LAZY | RTLD_NOLOAD), "dwfl_module_getsrc"));
    reads.fetch_add(1, std::memory_order_relaxed);
    return real(module, address);
}

extern "C" __attribute__((visibility("default"))) unsigned long counted_line_reads() { return reads.load(); }
