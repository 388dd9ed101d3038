// Preloaded by a test: every private, writable mapping of a file fails, as it does when the
// process is near vm.max_map_count or the file system cannot map files.  libelf then reads a
// file into memory of its own instead.
#include <dlfcn.h>
#include <errno.h>
#include <sys/mman.h>

extern "C" __attribute__((visibility("default"))) void *mmap(void *address, size_t size, int protection, int flags,
                                                            int fd, off_t offset) noexcept {
    using Mmap = void *(*)(void *, size_t, int, int, int, off_t);
    static const auto real = reinterpret_cast<Mmap>(dlsym(RTLD_NEXT, "mmap"));
    if (fd >= 0 && (flags & MAP_PRIVATE) && (protection & PROT_WRITE)) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return real(address, size, protection, flags, fd, offset);
}

extern "C" __attribute__((visibility("default"))) void *mmap64(void *address, size_t size, int protection, int flags,
                                                              int fd, off_t offset) noexcept {
    return mmap(address, size, protection, flags, fd, offset);
}
