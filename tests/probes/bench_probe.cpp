// A benchmark-only module built from binding/ and errors/ like the package's own modules:
// timing loops that run inside our capture.
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <chrono>

#include "binding/module.h"
#include "throw_rounds.h"

namespace {

// Seconds per capture done as a fresh symbol session for the whole process would do it: open
// the session, report every loaded object, look up every frame, close it.
double time_fresh_session_captures(int rounds) {
    static char *debuginfo_path = nullptr;
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                             &debuginfo_path};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        void *addresses[256];
        const int count = backtrace(addresses, 256);
        Dwfl *session = dwfl_begin(&callbacks);
        dwfl_linux_proc_report(session, getpid());
        dwfl_report_end(session, nullptr, nullptr);
        for (int f = 0; f < count; ++f) {
            const auto address = reinterpret_cast<Dwarf_Addr>(addresses[f]) - 1;
            if (Dwfl_Module *module = dwfl_addrmodule(session, address)) {
                dwfl_module_getsrc(module, address);
            }
        }
        dwfl_end(session);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

}  // namespace

VANTREL_MODULE(_bench_probe, m) {
    m.def("time_fresh_session_captures", &time_fresh_session_captures);
    m.def("time_throws", &probe::time_throws);
    static std::vector<std::exception_ptr> kept;
    m.def("keep_thrown", [](int count, int depth) { probe::keep_thrown(kept, count, depth); });
}
