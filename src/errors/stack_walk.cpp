#include "errors/stack_walk.h"

#include <cstdlib>

namespace vantrel::errors {

Frames::~Frames() { std::free(addresses_); }

bool Frames::push(std::uintptr_t address) noexcept {
    if (count_ == capacity_) {
        const std::size_t capacity = capacity_ ? 2 * capacity_ : 64;
        void *grown = std::realloc(addresses_, capacity * sizeof *addresses_);
        if (!grown) {
            return false;
        }
        addresses_ = static_cast<std::uintptr_t *>(grown);
        capacity_ = capacity;
    }
    addresses_[count_++] = address;
    return true;
}

bool FramesPastThrow::feed(std::uintptr_t function, std::uintptr_t address) noexcept {
    if (where_ != past_throw) {
        if (function != 0 && is_throw_routine(function)) {
            where_ = in_throw;
            return true;
        }
        if (where_ == below_throw) {
            return true;
        }
        where_ = past_throw;
    }
    if (!frames_.push(address)) {
        frames_.clear();
        out_of_memory_ = true;
        return false;
    }
    return true;
}

}  // namespace vantrel::errors
