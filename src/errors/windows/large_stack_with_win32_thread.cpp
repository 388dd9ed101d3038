// The large stack on Windows: a short-lived thread that reserves that stack, waited for at
// once.  Only lines never read before need it, so its cost is paid once per new throw site.
#include <windows.h>

#include <utility>

#include "errors/platform.h"

namespace vantrel::errors {

bool run_on_large_stack(void (*task)(void *), void *context) noexcept {
    using Task = std::pair<void (*)(void *), void *>;
    Task call{task, context};
    HANDLE thread = CreateThread(
        nullptr, large_stack_size,
        [](void *data) -> DWORD {
            const auto [task, context] = *static_cast<Task *>(data);
            task(context);
            return 0;
        },
        &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) {
        return false;
    }
    const bool ran = WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ran;
}

}  // namespace vantrel::errors
