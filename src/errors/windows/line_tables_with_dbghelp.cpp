// The line tables on Windows: a module of this build carries its own, which it exports under
// the build's tagged name; every other module's lines are its PDB's, read by the debug-help
// library, the inlined calls at an address included.  The debug-help session is ours alone:
// opened on a handle value of our own (another library's session, opened or closed on the
// process's handle, is another session), with only the modules we load into it,
// through the wide-character calls, so that any folder name works.  Its calls are not safe
// from two threads at once: the line lookup, one for the process, calls in here under its lock.
#include <windows.h>
#include <dbghelp.h>
#include <psapi.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "errors/platform.h"
#include "errors/windows/loaded_modules.h"

namespace vantrel::errors {
namespace {

// The calls for inlined code, which mingw-w64's headers do not declare and an older debug-help
// library lacks.
struct InlineCalls {
    using Count = DWORD(WINAPI *)(HANDLE, DWORD64);
    using Query = BOOL(WINAPI *)(HANDLE, DWORD64, DWORD, DWORD64, DWORD64, LPDWORD, LPDWORD);
    using Line = BOOL(WINAPI *)(HANDLE, DWORD64, ULONG, DWORD64, PDWORD, PIMAGEHLP_LINEW64);

    template <typename Call>
    static Call look_up(const char *name) {
        return reinterpret_cast<Call>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"dbghelp.dll"), name)));
    }

    Count count = look_up<Count>("SymAddrIncludeInlineTrace");
    Query query = look_up<Query>("SymQueryInlineTrace");
    Line line = look_up<Line>("SymGetLineFromInlineContextW");
    bool present() const { return count && query && line; }
};

// Our session, never closed.  Its handle is a value of ours that no other library holds: the
// session only names it, reading each module from its file, never the process's memory.  (A
// real handle to the process costs more under Wine, whose debug-help library then reads the
// process's own ELF objects as well.)
HANDLE session() {
    static const char key = 0;
    static const HANDLE session = [] {
        const auto handle = reinterpret_cast<HANDLE>(const_cast<char *>(&key));
        SymSetOptions(SymGetOptions() | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS | SYMOPT_NO_PROMPTS);
        return SymInitializeW(handle, nullptr, FALSE) ? handle : nullptr;
    }();
    return session;
}

std::string utf8(const wchar_t *text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string converted(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    }
    return converted;
}

std::wstring file_of(HMODULE module) {
    std::wstring file(MAX_PATH, L'\0');
    DWORD size = 0;
    while ((size = GetModuleFileNameW(module, file.data(), static_cast<DWORD>(file.size()))) == file.size()) {
        file.resize(2 * file.size());
    }
    file.resize(size);
    return file;
}

LoadedObject object_of(HMODULE module) {
    MODULEINFO info{};
    GetModuleInformation(GetCurrentProcess(), module, &info, sizeof info);
    LoadedObject object;
    object.start = object.base = reinterpret_cast<std::uintptr_t>(module);
    object.end = object.start + info.SizeOfImage;
    // The file and the link's time stamp tell one module from another loaded there later.
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(
        reinterpret_cast<const BYTE *>(module) + reinterpret_cast<const IMAGE_DOS_HEADER *>(module)->e_lfanew);
    object.identity = utf8(file_of(module).c_str()) + '\0' + std::to_string(nt->FileHeader.TimeDateStamp);
    return object;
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

// Loads the module into our session, its PDB looked for beside it.
bool load_module(HANDLE process, const LoadedObject &object) {
    const DWORD64 base = object.start;
    if (SymGetModuleBase64(process, base) != 0) {
        return true;
    }
    const std::wstring file = file_of(reinterpret_cast<HMODULE>(object.start));
    SymSetSearchPathW(process, file.substr(0, file.find_last_of(L"\\/")).c_str());
    return SymLoadModuleExW(process, nullptr, file.c_str(), nullptr, base, static_cast<DWORD>(object.end - object.start),
                            nullptr, 0) != 0;
}

// Whether the session found line numbers for the module: a PDB that the module names but
// that is not there (the embeddable interpreter's) leaves its export symbols alone, and each
// address would be asked in vain.
bool has_line_numbers(HANDLE process, const LoadedObject &object) {
    IMAGEHLP_MODULEW64 module{};
    module.SizeOfStruct = sizeof module;
    return SymGetModuleInfoW64(process, object.start, &module) && module.LineNumbers;
}

// Line 0 marks code that the compiler made and no source line holds.
void add_line(const IMAGEHLP_LINEW64 &record, std::vector<FoundLine> &lines) {
    if (record.LineNumber != 0) {
        lines.push_back({utf8(record.FileName), static_cast<int>(record.LineNumber)});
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

std::optional<LoadedObject> loaded_object_at(std::uintptr_t address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(address), &module)) {
        return std::nullopt;
    }
    LoadedObject object = object_of(module);
    const auto table = reinterpret_cast<std::uintptr_t>(GetProcAddress(module, VANTREL_PROCESS_WIDE_NAME("line_table")));
    if (table >= object.start && table < object.end) {
        object.line_table = reinterpret_cast<const std::byte *>(table);
    }
    return object;
}

std::vector<LoadedObject> loaded_objects() {
    std::vector<LoadedObject> objects;
    for (HMODULE module : loaded_modules()) {
        objects.push_back(object_of(module));
    }
    return objects;
}

// The inlined calls come first, innermost first, then the line of the function that holds
// them.
bool read_source_lines(const LoadedObject &object, std::uintptr_t address, std::vector<FoundLine> &lines) {
    if (!names_a_pdb(reinterpret_cast<HMODULE>(object.start))) {
        return true;
    }
    const HANDLE process = session();
    if (!process || !load_module(process, object)) {
        return false;
    }
    if (!has_line_numbers(process, object)) {
        return true;
    }
    static const InlineCalls inline_calls;
    IMAGEHLP_LINEW64 record{};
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
    if (SymGetLineFromAddrW64(process, address, &displacement, &record)) {
        add_line(record, lines);
    }
    return true;
}

void forget_object(const LoadedObject &object) noexcept {
    if (const HANDLE process = session()) {
        SymUnloadModule64(process, object.start);
    }
}

// The debug-help library keeps what it read of each PDB for the next error, in memory of its
// own that it gives back only with the module: nothing is released here.
void release_file_pages() noexcept {}

}  // namespace vantrel::errors
