// The line tables on Windows: the PDB beside each loaded module, read by the debug-help
// library, the inlined calls at an address included.  Its state is the process's and its calls
// are not safe from two threads at once: the line lookup, one for the process, calls in here
// under its lock.  The session opened here stays open; each module is made known to it when
// one of its addresses is first asked for, its folder added to the search path.
#include <windows.h>
#include <dbghelp.h>
#include <psapi.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "native/line_tables.h"
#include "native/windows/loaded_modules.h"

namespace vantrel::native {
namespace {

const HANDLE process = GetCurrentProcess();

// The calls for inlined code, which mingw-w64's headers do not declare and an older debug-help
// library lacks.
struct InlineCalls {
    using Count = DWORD(WINAPI *)(HANDLE, DWORD64);
    using Query = BOOL(WINAPI *)(HANDLE, DWORD64, DWORD, DWORD64, DWORD64, LPDWORD, LPDWORD);
    using Line = BOOL(WINAPI *)(HANDLE, DWORD64, ULONG, DWORD64, PDWORD, PIMAGEHLP_LINE64);

    template <typename Call>
    static Call look_up(const char *name) {
        return reinterpret_cast<Call>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"dbghelp.dll"), name)));
    }

    Count count = look_up<Count>("SymAddrIncludeInlineTrace");
    Query query = look_up<Query>("SymQueryInlineTrace");
    Line line = look_up<Line>("SymGetLineFromInlineContext");
    bool present() const { return count && query && line; }
};

bool open_session() {
    static const bool open = [] {
        SymSetOptions(SymGetOptions() | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS | SYMOPT_NO_PROMPTS);
        // Another library of the process may have opened it: then it is used as it is.
        return SymInitializeW(process, nullptr, FALSE) || GetLastError() == ERROR_INVALID_PARAMETER;
    }();
    return open;
}

void add_to_search_path(const std::wstring &folder) {
    std::wstring path(32768, L'\0');
    if (!SymGetSearchPathW(process, path.data(), static_cast<DWORD>(path.size()))) {
        path.clear();
    }
    path.resize(path.find(L'\0'));
    if ((L";" + path + L";").find(L";" + folder + L";") == std::wstring::npos) {
        SymSetSearchPathW(process, (path.empty() ? folder : path + L";" + folder).c_str());
    }
}

HMODULE module_at(DWORD64 address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(address), &module);
    return module;
}

// Whether the module names a PDB (a CodeView record in its debug directory).  Others have no
// lines for the debug-help library of Windows; Wine's would read the DWARF of its own DLLs.
bool names_a_pdb(HMODULE module) {
    ULONG size = 0;
    const auto *entries = static_cast<const IMAGE_DEBUG_DIRECTORY *>(
        ImageDirectoryEntryToData(module, TRUE, IMAGE_DIRECTORY_ENTRY_DEBUG, &size));
    for (ULONG i = 0; entries && i < size / sizeof *entries; ++i) {
        if (entries[i].Type == IMAGE_DEBUG_TYPE_CODEVIEW) {
            return true;
        }
    }
    return false;
}

// Makes the module known to the session, its PDB looked for beside it.
bool know_module(HMODULE module) {
    const auto base = reinterpret_cast<DWORD64>(module);
    if (SymGetModuleBase64(process, base) != 0) {
        return true;
    }
    std::wstring file(MAX_PATH, L'\0');
    DWORD size = 0;
    while ((size = GetModuleFileNameW(module, file.data(), static_cast<DWORD>(file.size()))) == file.size()) {
        file.resize(2 * file.size());
    }
    file.resize(size);
    add_to_search_path(file.substr(0, file.find_last_of(L"\\/")));
    MODULEINFO info{};
    GetModuleInformation(process, module, &info, sizeof info);
    return SymLoadModuleExW(process, nullptr, file.c_str(), nullptr, base, info.SizeOfImage, nullptr, 0) != 0;
}

// Line 0 marks code that the compiler made and no source line holds.
void add_line(const IMAGEHLP_LINE64 &record, std::vector<FoundLine> &lines) {
    if (record.LineNumber != 0) {
        lines.push_back({record.FileName, static_cast<int>(record.LineNumber)});
    }
}

}  // namespace

// Counted from the loader's list of modules as it is at each call, compared with the last.
LoaderEvents loader_events() noexcept {
    static std::vector<HMODULE> *known = new std::vector<HMODULE>;
    static LoaderEvents events;
    try {
        std::vector<HMODULE> now = loaded_modules();
        std::sort(now.begin(), now.end());
        std::vector<HMODULE> changed;
        std::set_difference(now.begin(), now.end(), known->begin(), known->end(), std::back_inserter(changed));
        events.loads += changed.size();
        changed.clear();
        std::set_difference(known->begin(), known->end(), now.begin(), now.end(), std::back_inserter(changed));
        events.unloads += changed.size();
        known->swap(now);
    } catch (...) {
    }
    return events;
}

// The inlined calls come first, innermost first, then the line of the function that holds
// them.
bool read_source_lines(std::uintptr_t address, std::vector<FoundLine> &lines) {
    HMODULE module = module_at(address);
    if (!module) {
        return false;
    }
    if (!names_a_pdb(module)) {
        return true;
    }
    if (!open_session() || !know_module(module)) {
        return false;
    }
    static const InlineCalls inline_calls;
    IMAGEHLP_LINE64 record{};
    record.SizeOfStruct = sizeof record;
    DWORD displacement = 0;
    const DWORD inlined = inline_calls.present() ? inline_calls.count(process, address) : 0;
    DWORD context = 0;
    DWORD frame_index = 0;
    if (inlined > 0 && inline_calls.query(process, address, 0, address, address, &context, &frame_index)) {
        for (DWORD i = 0; i < inlined; ++i) {
            if (inline_calls.line(process, address, context + i, 0, &displacement, &record)) {
                add_line(record, lines);
            }
        }
    }
    if (SymGetLineFromAddr64(process, address, &displacement, &record)) {
        add_line(record, lines);
    }
    return true;
}

// The debug-help library keeps what it read of each PDB for the next error, in memory of its
// own that it gives back only with the module: nothing is released here.
void release_file_pages() noexcept {}

}  // namespace vantrel::native
