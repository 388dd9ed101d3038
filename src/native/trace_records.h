// The trace records: per thread, the stack of each exception that this module is about to
// catch, kept until the translation of that very exception takes it.  Any number may be in
// flight at once (an error raised while another unwinds); a record's memory is reused.
//
// A record is keyed by the thrown object and its type, and remembers where the exception was
// caught when it was made: an object freed and another thrown at the same address was caught
// somewhere else since, so a rethrow of it never inherits the old record.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

namespace vantrel::native {

// Where an exception was last caught, as the C++ runtime remembers it (0: nowhere yet).
using CatchSite = std::uintptr_t;

// A new throw of `object`, about to be caught at `caught_at`: walks the stack and records it,
// replacing any record of the same object.  Runs inside the unwinder: never throws.
void record_throw(const void *object, const std::type_info *type, CatchSite caught_at) noexcept;

// A rethrow of `object`, last caught at `last_caught_at` and about to be caught at `caught_at`:
// keeps the record of its first throw if it has one, else records the rethrow.  Never throws.
void record_rethrow(const void *object, const std::type_info *type, CatchSite last_caught_at,
                    CatchSite caught_at) noexcept;

// Appends the frame lines recorded for `object` of `type`, if any, and forgets the record.
void take_trace(const void *object, const std::type_info *type, std::string &out);

}  // namespace vantrel::native
