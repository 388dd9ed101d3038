// Preloaded by a test: counts the stack walks made through libgcc's _Unwind_Backtrace, which
// is how our capture walks, so a test can see which throws reach the capture.
#include <dlfcn.h>
#include <unwind.h>

#include <atomic>

namespace {
std::atomic<unsigned long> walks{0};
}

extern "C" __attribute__((visibility("default"))) _Unwind_Reason_Code _Unwind_Backtrace(_Unwind_Trace_Fn visit,
                                                                                       void *data) {
    using Backtrace = _Unwind_Reason_Code (*)(_Unwind_Trace_Fn, void *);
    static const auto real = reinterpret_cast<Backtrace>(dlsym(RTLD_NEXT, "_Unwind_Backtrace"));
    walks.fetch_add(1, std::memory_order_relaxed);
    return real(visit, data);
}

extern "C" __attribute__((visibility("default"))) unsigned long counted_walks() { return walks.load(); }
