// A large stack for work whose stack use the caller cannot bound (reading line tables needs
// well over 100 KiB), whatever the size of the calling thread's own.
#pragma once

#include <cstddef>

namespace vantrel::errors {

inline constexpr std::size_t large_stack_size = std::size_t{8} << 20;

// Runs `task(context)` to its end on a stack of large_stack_size bytes and returns whether it
// ran.  `task` must not throw.
bool run_on_large_stack(void (*task)(void *), void *context) noexcept;

}  // namespace vantrel::errors
