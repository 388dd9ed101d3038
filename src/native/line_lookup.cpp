#include "native/line_lookup.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "native/large_stack.h"
#include "native/line_tables.h"
#include "native/process_wide.h"

namespace vantrel::native {
namespace {

// The lines found for each address are kept; lines are read only for addresses never seen,
// and on a large stack, since the calling thread's may be small.
class LineLookup {
public:
    void look_up(const Frames &frames, std::vector<SourceLine> &lines) {
        std::lock_guard lock(mutex_);
        forget_what_loader_events_change();
        misses_.clear();
        for (std::uintptr_t address : frames) {
            if (!found_.contains(address) && !unreadable_.contains(address)) {
                misses_.push_back(address);
            }
        }
        if (!misses_.empty()) {
            run_on_large_stack([](void *lookup) { static_cast<LineLookup *>(lookup)->read_misses(); }, this);
        }
        for (std::uintptr_t address : frames) {
            if (const auto found = found_.find(address); found != found_.end()) {
                lines.insert(lines.end(), found->second.begin(), found->second.end());
            }
        }
    }

private:
    void forget_what_loader_events_change() {
        const LoaderEvents now = loader_events();
        if (now.unloads != events_.unloads) {
            found_.clear();
        }
        if (now != events_) {
            unreadable_.clear();
        }
        events_ = now;
    }

    // On the large stack: nothing may escape.  What memory did not allow is read next time.
    void read_misses() noexcept {
        try {
            std::vector<FoundLine> read;
            for (std::uintptr_t address : misses_) {
                if (found_.contains(address) || unreadable_.contains(address)) {
                    continue;  // a recursion's frames repeat their addresses
                }
                read.clear();
                if (!read_source_lines(address, read)) {
                    unreadable_.insert(address);
                    continue;
                }
                std::vector<SourceLine> &lines = found_[address];
                for (const FoundLine &line : read) {
                    lines.push_back({*files_.insert(line.file).first, line.line});
                }
            }
        } catch (...) {
        }
        release_file_pages();
    }

    std::mutex mutex_;
    LoaderEvents events_;
    std::unordered_map<std::uintptr_t, std::vector<SourceLine>> found_;
    std::unordered_set<std::uintptr_t> unreadable_;
    std::unordered_set<std::string> files_;  // never shrinks: the lines handed out point into it
    std::vector<std::uintptr_t> misses_;
};

}  // namespace

}  // namespace vantrel::native

// This module's lookup, exported for every module of its build in the process.
extern "C" __attribute__((visibility("default"))) void vantrel_line_lookup(
    const vantrel::native::Frames &frames,
    std::vector<vantrel::native::SourceLine> &lines) asm(VANTREL_PROCESS_WIDE_NAME("line_lookup"));

void vantrel_line_lookup(const vantrel::native::Frames &frames, std::vector<vantrel::native::SourceLine> &lines) {
    // Never destroyed: translations may run while the process exits.
    static auto *lookup = new vantrel::native::LineLookup;
    lookup->look_up(frames, lines);
}

namespace vantrel::native {

void look_up_source_lines(const Frames &frames, std::vector<SourceLine> &lines) {
    using LookUp = void (*)(const Frames &, std::vector<SourceLine> &);
    static const LookUp first = [] {
        void *found = first_loaded_export(VANTREL_PROCESS_WIDE_NAME("line_lookup"));
        return found ? reinterpret_cast<LookUp>(found) : &vantrel_line_lookup;
    }();
    first(frames, lines);
}

}  // namespace vantrel::native
