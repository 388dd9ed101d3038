#include "native/trace_records.h"

#include <cstdlib>
#include <new>

#include "native/line_lookup.h"
#include "native/stack_walk.h"

namespace vantrel::native {
namespace {

struct Record {
    const void *object = nullptr;  // null: free for the next throw
    const std::type_info *type = nullptr;
    CatchSite caught_at = 0;
    Frames frames;
    Record *next = nullptr;
};

// Trivially destructible and constant-initialised, so that code running after this thread's
// destructors (a thread_local or static destructor that throws and catches in this module)
// still reads it safely and finds it closed.
struct Records {
    Record *first = nullptr;
    bool closed = false;
};
constinit thread_local Records records;

void close_records() noexcept {
    for (Record *record = records.first; record;) {
        Record *next = record->next;
        record->~Record();
        std::free(record);
        record = next;
    }
    records = {nullptr, true};
}

// Frees the records when the thread ends.  Made on the thread's first record.
struct Closer {
    ~Closer() { close_records(); }
};
thread_local Closer closer;

Record *find(const void *object) {
    for (Record *record = records.first; record; record = record->next) {
        if (record->object == object) {
            return record;
        }
    }
    return nullptr;
}

// The record of `object`, else a free one, else a new one; null when memory runs out.
Record *slot_for(const void *object) noexcept {
    if (Record *record = find(object)) {
        return record;
    }
    if (Record *free = find(nullptr)) {
        return free;
    }
    void *memory = std::malloc(sizeof(Record));
    if (!memory) {
        return nullptr;
    }
    static_cast<void>(&closer);  // its first use on this thread: the thread will free its records
    auto *record = new (memory) Record;
    record->next = records.first;
    records.first = record;
    return record;
}

}  // namespace

void record_throw(const void *object, const std::type_info *type, CatchSite caught_at) noexcept {
    if (records.closed) {
        return;
    }
    Record *record = slot_for(object);
    if (!record) {
        return;
    }
    record->object = nullptr;
    if (walk_stack_from_throw(record->frames)) {
        record->object = object;
        record->type = type;
        record->caught_at = caught_at;
    }
}

void record_rethrow(const void *object, const std::type_info *type, CatchSite last_caught_at,
                    CatchSite caught_at) noexcept {
    if (records.closed) {
        return;
    }
    Record *record = find(object);
    if (record && *record->type == *type && record->caught_at == last_caught_at) {
        record->caught_at = caught_at;
        return;
    }
    record_throw(object, type, caught_at);
}

void take_trace(const void *object, const std::type_info *type, std::string &out) {
    Record *record = object && !records.closed ? find(object) : nullptr;
    if (!record || *record->type != *type) {
        return;
    }
    record->object = nullptr;
    append_source_lines(record->frames, out);
}

}  // namespace vantrel::native
