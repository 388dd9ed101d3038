// The stack walk: the code addresses of the exception being raised, cheap enough for every
// exception that this module catches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "errors/platform.h"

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
    bool push(std::uintptr_t address) noexcept {
        if (count_ == capacity_ && !grow()) {
            return false;
        }
        addresses_[count_++] = address;
        return true;
    }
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
    bool grow() noexcept;

    std::uintptr_t *addresses_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

// Where a thread's walks write the frames they find, grown to the deepest stack walked.
// Trivially destructible, so that the thread's trace records can keep it where code that runs
// after the thread's destructors still finds it: free_walk_space lets it go.
struct WalkSpace {
    WalkedFrame *frames = nullptr;
    std::size_t room = 0;
};

// Grows `space` to hold `count` frames, and some hundred at the least.  False, and `space` as it
// was, when memory runs out.
bool make_room(WalkSpace &space, std::size_t count) noexcept;

void free_walk_space(WalkSpace &space) noexcept;

// Replaces `frames` with the addresses of the `count` walked frames that come after the throw
// routine's, or with none where no throw routine is among them.  False, with `frames` empty,
// when memory runs out.
bool keep_frames_past_throw(const WalkedFrame *walked, std::size_t count, Frames &frames) noexcept;

// Replaces `frames` with the stack of the exception being raised, innermost first, each
// address pointing into the call instruction of its frame, starting at the code that threw:
// the walk's own frames, the capture's, the unwinder's and the C++ runtime's throw routine
// (with whatever forwards to it) are dropped.  Called while the exception is being raised;
// where no throw routine of the C++ runtime is found (a library with its own static C++ runtime
// threw) `frames` is left empty.  Returns false, leaving `frames` empty, when memory runs out.
//
// Inline, so that the unwinder has one frame fewer to walk on every throw.
inline bool walk_stack_from_throw(const RaiseContext *raise, WalkSpace &space, Frames &frames) noexcept {
    frames.clear();
    if (space.room == 0 && !make_room(space, 0)) {
        return false;
    }
    std::size_t count = 0;
    while ((count = walk_stack(raise, space.frames, space.room)) > space.room) {
        if (!make_room(space, count)) {
            return false;
        }
    }
    return keep_frames_past_throw(space.frames, count, frames);
}

}  // namespace vantrel::errors
