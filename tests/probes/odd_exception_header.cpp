// Preloaded by a test: every exception is allocated with the bytes in front of its header not
// zeroed, as a C++ runtime laid out otherwise than the capture mirrors would leave them.
#include <dlfcn.h>

#include <cstddef>
#include <cstring>

extern "C" __attribute__((visibility("default"))) void *__cxa_allocate_exception(std::size_t size) noexcept {
    using Allocate = void *(*)(std::size_t);
    static const auto real = reinterpret_cast<Allocate>(dlsym(RTLD_NEXT, "__cxa_allocate_exception"));
    void *object = real(size);
    // The header is 112 bytes; the 8 bytes before it are what the runtime leaves unused.
    std::memset(static_cast<char *>(object) - 120, 0xa5, 8);
    return object;
}
