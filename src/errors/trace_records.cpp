#include "errors/trace_records.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vantrel::errors {
namespace {

struct Record {
    TraceTag tag = 0;  // 0: free
    Frames frames;
};

// A ring of records, the oldest reused first.  Trivially destructible and constant-initialised,
// so that code running after this thread's destructors (a thread_local or static destructor
// that throws and catches in this module) still reads it safely and finds it closed.
struct Ring {
    Record *records = nullptr;
    WalkSpace walk;
    std::uint64_t made = 0;
    bool closed = false;
};
constinit thread_local Ring ring;

// The tag's low bits are its slot in the ring, the rest a count shared by every thread, so
// that a tag made on one thread never names a record on another.
constexpr unsigned slot_bits = 6;
static_assert(kept_records == std::size_t{1} << slot_bits);
std::atomic<std::uint64_t> tags_made{0};

Record *record_of(TraceTag tag) noexcept {
    if (tag == 0 || !ring.records) {
        return nullptr;
    }
    Record &record = ring.records[tag & (kept_records - 1)];
    return record.tag == tag ? &record : nullptr;
}

void close_ring() noexcept {
    if (ring.records) {
        for (std::size_t slot = 0; slot < kept_records; ++slot) {
            ring.records[slot].~Record();
        }
        std::free(ring.records);
    }
    free_walk_space(ring.walk);
    ring = {nullptr, {}, 0, true};
}

// Frees the ring when the thread ends.  Made on the thread's first record.
struct Closer {
    ~Closer() { close_ring(); }
};
thread_local Closer closer;

bool open_ring() noexcept {
    void *memory = std::malloc(kept_records * sizeof(Record));
    if (!memory) {
        return false;
    }
    static_cast<void>(&closer);  // its first use on this thread: the thread will free the ring
    ring.records = static_cast<Record *>(memory);
    for (std::size_t slot = 0; slot < kept_records; ++slot) {
        new (&ring.records[slot]) Record;
    }
    return true;
}

}  // namespace

TraceTag record_trace(const RaiseContext *raise) noexcept {
    if (ring.closed || (!ring.records && !open_ring())) {
        return 0;
    }
    const std::size_t slot = ring.made++ % kept_records;
    Record &record = ring.records[slot];
    record.tag = 0;
    if (!walk_stack_from_throw(raise, ring.walk, record.frames)) {
        return 0;
    }
    record.tag = (tags_made.fetch_add(1, std::memory_order_relaxed) + 1) << slot_bits | slot;
    return record.tag;
}

bool has_trace(TraceTag tag) noexcept { return record_of(tag) != nullptr; }

void take_trace(TraceTag tag, Frames &frames) noexcept {
    frames.clear();
    if (Record *record = record_of(tag)) {
        record->tag = 0;
        record->frames.swap(frames);
    }
}

}  // namespace vantrel::errors
