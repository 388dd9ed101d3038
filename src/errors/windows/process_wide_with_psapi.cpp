// The first loaded export on Windows: the loaded modules in the loader's order, each asked
// for the name.
#include <windows.h>

#include "errors/platform.h"
#include "errors/windows/loaded_modules.h"

namespace vantrel::errors {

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

}  // namespace vantrel::errors
