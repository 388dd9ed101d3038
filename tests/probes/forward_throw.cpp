// Preloaded by a test: a __cxa_throw that forwards to the C++ runtime's, as crash reporters
// preload one, with a frame of its own on the stack of every throw.
#include <dlfcn.h>

#include <typeinfo>

extern "C" __attribute__((visibility("default"), noinline)) void __cxa_throw(void *object, std::type_info *type,
                                                                             void (*destroy)(void *)) {
    using Throw = void (*)(void *, std::type_info *, void (*)(void *));
    static const auto real = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    real(object, type, destroy);
    __builtin_unreachable();
}
