// The first loaded export on Windows: the loaded modules in the loader's order, each asked
// for the name.
#include <windows.h>
#include <psapi.h>

#include "native/process_wide.h"
#include "native/windows/loaded_modules.h"

namespace vantrel::native {

std::vector<HMODULE> loaded_modules() {
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    while (EnumProcessModules(GetCurrentProcess(), modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                              &needed) &&
           needed > modules.size() * sizeof(HMODULE)) {
        modules.resize(needed / sizeof(HMODULE));
    }
    modules.resize(needed / sizeof(HMODULE));
    return modules;
}

void *first_loaded_export(const char *name) noexcept {
    try {
        for (HMODULE module : loaded_modules()) {
            if (FARPROC symbol = GetProcAddress(module, name)) {
                return reinterpret_cast<void *>(symbol);
            }
        }
    } catch (...) {
    }
    return nullptr;
}

}  // namespace vantrel::native
