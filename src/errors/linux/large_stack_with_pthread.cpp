// The large stack on Linux: a short-lived thread of that stack size, joined at once.  Only
// lines never read before need it, so its cost is paid once per new throw site.
#include <pthread.h>
#include <signal.h>

#include "errors/platform.h"

namespace vantrel::errors {

bool run_on_large_stack(void (*task)(void *), void *context) noexcept {
    struct Call {
        void (*task)(void *);
        void *context;
    } call{task, context};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_t thread;
    bool started = false;
    if (pthread_attr_setstacksize(&attributes, large_stack_size) == 0) {
        // The thread takes no signal meant for the process: it blocks them all from its start.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        started = pthread_create(
                      &thread, &attributes,
                      [](void *data) -> void * {
                          auto &call = *static_cast<Call *>(data);
                          call.task(call.context);
                          return nullptr;
                      },
                      &call) == 0;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    pthread_attr_destroy(&attributes);
    return started && pthread_join(thread, nullptr) == 0;
}

}  // namespace vantrel::errors
