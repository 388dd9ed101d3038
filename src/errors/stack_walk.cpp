#include "errors/stack_walk.h"

#include <algorithm>
#include <cstdlib>

namespace vantrel::errors {
namespace {

// Room for every stack but a deep recursion's, so that a thread's first walk is its only one.
constexpr std::size_t first_room = 128;

bool in_throw_routine(const WalkedFrame &frame) { return frame.function != 0 && is_throw_routine(frame.function); }

}  // namespace

Frames::~Frames() { std::free(addresses_); }

bool Frames::grow() noexcept {
    const std::size_t capacity = capacity_ ? 2 * capacity_ : 64;
    void *grown = std::realloc(addresses_, capacity * sizeof *addresses_);
    if (!grown) {
        return false;
    }
    addresses_ = static_cast<std::uintptr_t *>(grown);
    capacity_ = capacity;
    return true;
}

bool make_room(WalkSpace &space, std::size_t count) noexcept {
    const std::size_t room = std::max({count, 2 * space.room, first_room});
    void *grown = std::realloc(space.frames, room * sizeof *space.frames);
    if (!grown) {
        return false;
    }
    space.frames = static_cast<WalkedFrame *>(grown);
    space.room = room;
    return true;
}

void free_walk_space(WalkSpace &space) noexcept {
    std::free(space.frames);
    space = {};
}

// The frames below the throw routine are the walk's, the capture's and the unwinder's.
bool keep_frames_past_throw(const WalkedFrame *walked, std::size_t count, Frames &frames) noexcept {
    frames.clear();
    const WalkedFrame *end = walked + count;
    const WalkedFrame *frame = std::find_if(walked, end, in_throw_routine);
    if (frame != end) {
        frame = std::find_if_not(frame + 1, end, in_throw_routine);
    }
    for (; frame != end; ++frame) {
        if (!frames.push(frame->address)) {
            frames.clear();
            return false;
        }
    }
    return true;
}

}  // namespace vantrel::errors
