#include "errors/line_lookup.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "errors/line_table.h"
#include "errors/platform.h"

namespace vantrel::errors {
namespace {

// What is known of one loaded object: its lines found so far, the addresses whose lines could
// not be read.
struct KnownObject {
    LoadedObject object;
    std::unordered_map<std::uintptr_t, std::vector<SourceLine>> found;
    std::unordered_set<std::uintptr_t> unreadable;
};

// The lines found for each address are kept, per object, until the object goes away.  A
// module of this build answers from its own line table; another object's lines are read from
// its file for addresses never seen, on a large stack, since the calling thread's may be small.
class LineLookup {
public:
    void look_up(const Frames &frames, std::vector<SourceLine> &lines) {
        std::lock_guard lock(mutex_);
        follow_loader_events();
        misses_.clear();
        holders_.clear();
        for (std::uintptr_t address : frames) {
            KnownObject *known = object_at(address);
            holders_.push_back(known);
            if (!known || known->found.contains(address) || known->unreadable.contains(address)) {
                continue;
            }
            if (known->object.line_table) {
                append_table_lines(known->object.line_table, address - known->object.base, known->found[address]);
            } else {
                misses_.push_back({known, address});
            }
        }
        if (!misses_.empty()) {
            run_on_large_stack([](void *lookup) { static_cast<LineLookup *>(lookup)->read_misses(); }, this);
        }
        const KnownObject *const *holder = holders_.data();
        for (std::uintptr_t address : frames) {
            if (const KnownObject *known = *holder++) {
                if (const auto found = known->found.find(address); found != known->found.end()) {
                    lines.insert(lines.end(), found->second.begin(), found->second.end());
                }
            }
        }
    }

private:
    // An unload forgets the objects that went away, and what was found in them; any event lets
    // what could not be read be tried again.
    void follow_loader_events() {
        const LoaderEvents now = loader_events();
        if (now.unloads != events_.unloads) {
            std::vector<LoadedObject> loaded = loaded_objects();
            std::erase_if(known_, [&](const std::unique_ptr<KnownObject> &known) {
                const bool kept = std::ranges::any_of(loaded, [&](const LoadedObject &object) {
                    return object.start == known->object.start && object.identity == known->object.identity;
                });
                if (!kept) {
                    forget_object(known->object);
                }
                return !kept;
            });
        }
        if (now != events_) {
            for (const auto &known : known_) {
                known->unreadable.clear();
            }
        }
        events_ = now;
    }

    // The object that holds `address`, made known at its first address.
    KnownObject *object_at(std::uintptr_t address) {
        for (const auto &known : known_) {
            if (address >= known->object.start && address < known->object.end) {
                return known.get();
            }
        }
        std::optional<LoadedObject> object = loaded_object_at(address);
        if (!object) {
            return nullptr;
        }
        known_.push_back(std::make_unique<KnownObject>(KnownObject{std::move(*object), {}, {}}));
        return known_.back().get();
    }

    // On the large stack: nothing may escape.  What memory did not allow is read next time.
    void read_misses() noexcept {
        try {
            std::vector<FoundLine> read;
            for (const auto &[known, address] : misses_) {
                if (known->found.contains(address) || known->unreadable.contains(address)) {
                    continue;  // a recursion's frames repeat their addresses
                }
                read.clear();
                if (!read_source_lines(known->object, address, read)) {
                    known->unreadable.insert(address);
                    continue;
                }
                std::vector<SourceLine> &lines = known->found[address];
                for (const FoundLine &line : read) {
                    lines.push_back({*files_.insert(line.file).first, line.line});
                }
            }
        } catch (...) {
        }
        release_file_pages();
    }

    struct Miss {
        KnownObject *known;
        std::uintptr_t address;
    };

    std::mutex mutex_;
    LoaderEvents events_;
    std::vector<std::unique_ptr<KnownObject>> known_;
    std::unordered_set<std::string> files_;  // never shrinks: the lines handed out point into it
    std::vector<Miss> misses_;
    std::vector<KnownObject *> holders_;  // the object of each frame of the lookup under way
};

}  // namespace

}  // namespace vantrel::errors

// This module's lookup, exported for every module of its build in the process.
extern "C" __attribute__((visibility("default"))) void vantrel_line_lookup(
    const vantrel::errors::Frames &frames,
    std::vector<vantrel::errors::SourceLine> &lines) asm(VANTREL_PROCESS_WIDE_NAME("line_lookup"));

void vantrel_line_lookup(const vantrel::errors::Frames &frames, std::vector<vantrel::errors::SourceLine> &lines) {
    // Never destroyed: translations may run while the process exits.
    static auto *lookup = new vantrel::errors::LineLookup;
    lookup->look_up(frames, lines);
}

namespace vantrel::errors {

void look_up_source_lines(const Frames &frames, std::vector<SourceLine> &lines) {
    using LookUp = void (*)(const Frames &, std::vector<SourceLine> &);
    static const LookUp first = [] {
        void *found = first_loaded_export(VANTREL_PROCESS_WIDE_NAME("line_lookup"));
        return found ? reinterpret_cast<LookUp>(found) : &vantrel_line_lookup;
    }();
    first(frames, lines);
}

}  // namespace vantrel::errors
