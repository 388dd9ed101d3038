/*
 * Keeps Frames' addresses in one malloc block that push grows with realloc and the destructor
 * frees, so a failed push is reported rather than thrown.
 */
#include "native/stack_walk.h"

#include <cstdlib>

namespace vantrel::native {

Frames::~Frames() { std::free(pcs_); }

bool Frames::push(std::uintptr_t pc) noexcept {
    if (count_ == capacity_) {
        // Starts at 64 and doubles, so the 65th push grows the block to 128 and the 129th to 256.
        const std::size_t capacity = capacity_ ? 2 * capacity_ : 64;
        void *grown = std::realloc(pcs_, capacity * sizeof *pcs_);
        // A failed realloc leaves the old block in place, so the list stays as it was.
        if (!grown) {
            return false;
        }
        pcs_ = static_cast<std::uintptr_t *>(grown);
        capacity_ = capacity;
    }
    pcs_[count_++] = pc;
    return true;
}

}  // namespace vantrel::native
