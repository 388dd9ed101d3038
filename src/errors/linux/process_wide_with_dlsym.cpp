// The exports of loaded objects on Linux, each object asked through its own handle; the first
// loaded export is the first in the dynamic loader's order.
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#include "errors/linux/loaded_export.h"
#include "errors/platform.h"

namespace vantrel::errors {

void *loaded_export(const char *file, const char *name) noexcept {
    void *handle = dlopen(*file ? file : nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        return nullptr;
    }
    void *symbol = dlsym(handle, name);
    dlclose(handle);
    return symbol;
}

void *first_loaded_export(const char *name) noexcept {
    try {
        // Named first and asked after: dlopen must not run inside dl_iterate_phdr, which holds
        // a lock of the loader.
        struct Names {
            std::vector<std::string> objects;
            bool complete = true;
        } names;
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *data) {
                auto &names = *static_cast<Names *>(data);
                try {
                    if (*info->dlpi_name) {
                        names.objects.emplace_back(info->dlpi_name);
                    }
                    return 0;
                } catch (...) {  // nothing may unwind through the loader
                    names.complete = false;
                    return 1;
                }
            },
            &names);
        if (!names.complete) {
            return nullptr;
        }
        for (const std::string &object : names.objects) {
            if (void *symbol = loaded_export(object.c_str(), name)) {
                return symbol;
            }
        }
    } catch (...) {
    }
    return nullptr;
}

}  // namespace vantrel::errors
