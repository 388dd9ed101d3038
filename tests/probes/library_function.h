// A function of a library loaded by its path: through dlopen on Linux, LoadLibrary on Windows.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>

inline void *library_function(const std::string &library, const char *name) {
    HMODULE module = LoadLibraryA(library.c_str());
    return module ? reinterpret_cast<void *>(GetProcAddress(module, name)) : nullptr;
}
#else
#include <dlfcn.h>

inline void *library_function(const std::string &library, const char *name) {
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? dlsym(handle, name) : nullptr;
}
#endif
