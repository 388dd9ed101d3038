/*
 * Lists the process's module handles, growing the buffer until EnumProcessModules reports it held
 * all of them.
 */
#include "errors/windows/loaded_modules.h"

#include <psapi.h>

namespace vantrel::errors {

std::vector<HMODULE> loaded_modules() {
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    // needed counts bytes: 300 modules on 64-bit ask 2400 bytes, so the vector grows from 256 to
    // 300 entries.
    while (EnumProcessModules(GetCurrentProcess(), modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                              &needed) &&
           needed > modules.size() * sizeof(HMODULE)) {
        modules.resize(needed / sizeof(HMODULE));
    }
    modules.resize(needed / sizeof(HMODULE));
    return modules;
}

}  // namespace vantrel::errors
