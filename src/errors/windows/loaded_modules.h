// The modules that the process has loaded, in the loader's order (psapi's EnumProcessModules).
#pragma once

#include <windows.h>

#include <vector>

namespace vantrel::errors {

// May throw std::bad_alloc.
std::vector<HMODULE> loaded_modules();

}  // namespace vantrel::errors
