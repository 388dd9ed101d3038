// The stack walk: the raw code addresses of the calling thread, cheap enough for every
// exception that this module catches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel::native {

// A growable list of code addresses, allocated with malloc so that filling it can fail
// quietly instead of throwing.
class Frames {
public:
    Frames() = default;
    Frames(const Frames &) = delete;
    Frames &operator=(const Frames &) = delete;
    ~Frames();

    // False (and the list unchanged) when memory runs out.
    bool push(std::uintptr_t address) noexcept;
    void clear() noexcept { count_ = 0; }

    const std::uintptr_t *begin() const { return addresses_; }
    const std::uintptr_t *end() const { return addresses_ + count_; }

private:
    std::uintptr_t *addresses_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

// Replaces `frames` with the calling thread's stack, innermost first, each address pointing
// into the call instruction of its frame, starting at the code that threw: every frame up to
// and including the C++ runtime's throw or rethrow routine is dropped, and with it the
// capture's own.  Called while an exception is being raised; where no such routine is on the stack
// (a library with its own static C++ runtime threw) `frames` is left empty.  Returns false,
// leaving `frames` empty, when memory runs out.
bool walk_stack_from_throw(Frames &frames) noexcept;

}  // namespace vantrel::native
