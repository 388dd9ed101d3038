// Loaded by a test on Windows: counts the unwinding steps that the modules it is pointed at make
// through RtlVirtualUnwind, which our stack walk calls once a frame, by replacing their import
// of it.  A module's own code, libgcc's included, calls it through that import alone.
#include <windows.h>

#include <atomic>
#include <cstring>

namespace {

using VirtualUnwind = decltype(&RtlVirtualUnwind);

std::atomic<unsigned long> steps{0};
std::atomic<VirtualUnwind> real{nullptr};

PEXCEPTION_ROUTINE NTAPI counting_virtual_unwind(DWORD type, DWORD64 image_base, DWORD64 pc, PRUNTIME_FUNCTION entry,
                                                 PCONTEXT context, PVOID *handler_data, PDWORD64 establisher_frame,
                                                 PKNONVOLATILE_CONTEXT_POINTERS pointers) {
    steps.fetch_add(1, std::memory_order_relaxed);
    return real.load()(type, image_base, pc, entry, context, handler_data, establisher_frame, pointers);
}

template <typename T>
T *at(HMODULE module, DWORD offset) {
    return reinterpret_cast<T *>(reinterpret_cast<BYTE *>(module) + offset);
}

}  // namespace

// Whether the module imports RtlVirtualUnwind, now counted.
extern "C" __declspec(dllexport) int count_steps_of(HMODULE module) {
    const auto *headers = at<IMAGE_NT_HEADERS>(module, at<IMAGE_DOS_HEADER>(module, 0)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *library = at<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); library->Name; ++library) {
        auto *name = at<IMAGE_THUNK_DATA>(module, library->OriginalFirstThunk);
        auto *slot = at<IMAGE_THUNK_DATA>(module, library->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal) ||
                std::strcmp(at<IMAGE_IMPORT_BY_NAME>(module, name->u1.AddressOfData)->Name, "RtlVirtualUnwind") != 0) {
                continue;
            }
            real = reinterpret_cast<VirtualUnwind>(slot->u1.Function);
            DWORD before = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &before);
            slot->u1.Function = reinterpret_cast<ULONGLONG>(&counting_virtual_unwind);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, before, &before);
            return 1;
        }
    }
    return 0;
}

extern "C" __declspec(dllexport) unsigned long counted_steps() { return steps.load(); }
