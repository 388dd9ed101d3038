// The trace records: per thread, the stacks of the exceptions that this module is about to
// catch, each kept until the translation of that very exception takes it.  Any number may be
// in flight at once (an error raised while another unwinds), but only the latest `kept`
// records are kept: an exception that nobody translates (caught and kept, or dropped) gives
// its record's place up to later ones, so records neither grow without bound nor slow a throw.
//
// A record is known by its tag, which the capture keeps in the exception itself: a tag names
// one record for good, so an exception never finds a record made for another one, even one
// thrown earlier at the same address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "errors/stack_walk.h"

namespace vantrel::errors {

// 0 names no record.
using TraceTag = std::uint64_t;

inline constexpr std::size_t kept_records = 64;

// Walks the stack of the exception being raised and records it; returns its tag, or 0 when
// no record could be made (memory ran out, or this thread is ending).  Runs inside the
// unwinder: never throws.
TraceTag record_trace(const RaiseContext *raise) noexcept;

// Whether `tag` names a record that this thread still keeps.
bool has_trace(TraceTag tag) noexcept;

// Moves the frames of the record `tag` into `frames` and forgets the record; leaves `frames`
// empty when this thread keeps no such record.
void take_trace(TraceTag tag, Frames &frames) noexcept;

}  // namespace vantrel::errors
