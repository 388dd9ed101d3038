// The stack walk: the raw code addresses of the calling thread, cheap enough for every
// exception that this module catches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vantrel::errors {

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
    void swap(Frames &other) noexcept {
        std::swap(addresses_, other.addresses_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
    }

    bool empty() const { return count_ == 0; }
    const std::uintptr_t *begin() const { return addresses_; }
    const std::uintptr_t *end() const { return addresses_ + count_; }

private:
    std::uintptr_t *addresses_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

// The frames of a walk from the capture that it keeps: the walk passes the capture's own frames
// and the unwinder's, then the C++ runtime's throw routine and whatever forwards to it; the
// first frame after those threw.  Each platform's walk feeds it every frame, innermost first.
class FramesPastThrow {
public:
    explicit FramesPastThrow(Frames &frames) : frames_(frames) {}

    // A frame: the entry point of its function (0 where the walk knows none) and an address in
    // its call instruction.  False, with `frames` emptied, when memory runs out: the walk stops.
    bool feed(std::uintptr_t function, std::uintptr_t address) noexcept;
    bool out_of_memory() const { return out_of_memory_; }

private:
    Frames &frames_;
    enum { below_throw, in_throw, past_throw } where_ = below_throw;
    bool out_of_memory_ = false;
};

// Whether `function` is the entry point of a throw routine (__cxa_throw, __cxa_rethrow,
// std::rethrow_exception) as this module's throws reach it: the platform's to say.
bool is_throw_routine(std::uintptr_t function) noexcept;

// What the platform's capture knows of where the exception was raised, for a walk that cannot
// start from the calling thread's own registers.  The Linux walk needs none: it is null there.
struct RaiseContext;

// Replaces `frames` with the stack of the exception being raised, innermost first, each
// address pointing into the call instruction of its frame, starting at the code that threw:
// the capture's own frames, the unwinder's and the C++ runtime's throw routine (with whatever
// forwards to it) are dropped.  Called while the exception is being raised; where no throw
// routine of the C++ runtime is found (a library with its own static C++ runtime threw)
// `frames` is left empty.  Returns false, leaving `frames` empty, when memory runs out.
bool walk_stack_from_throw(Frames &frames, const RaiseContext *raise) noexcept;

}  // namespace vantrel::errors
