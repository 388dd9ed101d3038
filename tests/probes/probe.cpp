// A test-only module built from binding/ and errors/ like the package's own modules: it throws
// in every way the error reporting must handle.  Lines marked "throw site" are looked up by the
// tests.
#include "binding/module.h"
#include "errors/line_lookup.h"
#include "errors/platform.h"
#include "errors/thrown_object.h"
#include "library_function.h"
#include "throw_rounds.h"

#include <pybind11/stl.h>

#include <stdexcept>
#include <thread>

namespace py = pybind11;

extern "C" void rethrower_catch_and_rethrow(const char *message);
extern "C" void rethrower_catch_and_rethrow_exception(const char *message);

#ifndef PROBE_NAME
#define PROBE_NAME _probe
#endif

namespace {

[[noreturn]] __attribute__((noinline)) void throw_runtime_error(const std::string &message) {
    throw std::runtime_error(message);  // throw site: runtime_error
}

__attribute__((noinline)) int recurse_then_throw(int depth, const std::string &message) {
    if (depth < 1) {
        return 0;
    }
    if (depth == 1) {
        throw_runtime_error(message);  // throw site: deepest
    }
    int below = recurse_then_throw(depth - 1, message);  // throw site: recursion
    asm volatile("" : "+r"(below));  // keeps every level a frame of its own
    return below + 1;
}

// Calls `callback` from its destructor, so during the unwinding of whatever is thrown.
struct CallOnUnwind {
    py::object callback;
    ~CallOnUnwind() { callback(); }
};

// Throws and catches in its destructor: as a thread_local or static made before the capture's
// own per-thread state, it is destroyed after that state.
struct ThrowsWhenDestroyed {
    ~ThrowsWhenDestroyed() { probe::recurse_then_catch(3); }
};

}  // namespace

VANTREL_MODULE(PROBE_NAME, m) {
    // Tests make the body fail by putting a marker into sys.modules before importing.
    // A callable marker is called (its Python error fails the body), any other fails it natively.
    py::object failure = py::module_::import("sys").attr("modules").attr("get")("_probe_body_failure");
    if (PyCallable_Check(failure.ptr())) {
        failure();
    } else if (!failure.is_none()) {
        throw std::runtime_error("probe body failed natively");
    }
    m.attr("loaded") = true;

    m.def("throw_runtime_error", &throw_runtime_error);
    m.def("time_throws", &probe::time_throws);
    m.def("throw_unknown", [] { throw 42; });  // throw site: unknown
    m.def("throw_bytes", [](py::bytes message) { throw_runtime_error(message.cast<std::string>()); });
    m.def("recurse_then_throw", &recurse_then_throw);
    m.def("throw_and_catch", [] { return probe::recurse_then_catch(1); });
    m.def("rethrow", [](const std::string &message) {
        try {
            throw_runtime_error(message);
        } catch (...) {
            throw;
        }
    });
    m.def("rethrow_exception_ptr", [](const std::string &message) {
        std::exception_ptr caught;
        try {
            throw_runtime_error(message);
        } catch (...) {
            caught = std::current_exception();
        }
        std::rethrow_exception(caught);
    });
    m.def("call", [](py::object callback) { return callback(); });
    m.def("throw_while_unwinding_calls", [](py::object callback, const std::string &message) {
        CallOnUnwind guard{std::move(callback)};
        throw_runtime_error(message);  // throw site: outer
    });
    m.def("throw_on_worker", [](const std::string &message) {
        std::exception_ptr caught;
        std::thread worker([&] {
            try {
                throw_runtime_error(message);
            } catch (...) {
                caught = std::current_exception();
            }
        });
        worker.join();
        std::rethrow_exception(caught);  // throw site: worker rethrow
    });
    // A thread whose thread_local destructor throws and catches here, after the thread's
    // capture state was destroyed; the same at process exit for a static.
    m.def("throw_at_thread_exit", [] {
        std::thread([] {
            thread_local ThrowsWhenDestroyed late;
            static_cast<void>(&late);
            probe::recurse_then_catch(1);  // the thread's first capture
        }).join();
    });
    m.def("throw_at_process_exit", [] {
        static ThrowsWhenDestroyed late;
        static_cast<void>(&late);
    });
    // Throws from a library that catches its own exception and rethrows it.
    m.def("rethrow_from_library", [](const std::string &message) { rethrower_catch_and_rethrow(message.c_str()); });
    m.def("rethrow_exception_from_library",
          [](const std::string &message) { rethrower_catch_and_rethrow_exception(message.c_str()); });
    // An exception of the same type as one thrown and swallowed here a moment before, likely at
    // its address, made without a throw and rethrown.  Returns whether the address was the same.
    m.def("rethrow_at_a_swallowed_address", [](const std::string &message) {
        const void *swallowed = nullptr;
        try {
            throw_runtime_error("swallowed");
        } catch (const std::runtime_error &error) {
            swallowed = &error;
        }
        std::exception_ptr made = std::make_exception_ptr(std::runtime_error(message));
        if (swallowed != vantrel::errors::thrown_object(made)) {
            return false;
        }
        std::rethrow_exception(made);  // throw site: made rethrow
    });
    m.def("throw_nested", [](const std::string &message) {
        try {
            throw_runtime_error("inner " + message);  // throw site: nested inner
        } catch (...) {
            std::throw_with_nested(std::runtime_error(message));  // throw site: nested
        }
    });
    // Exceptions thrown and caught here, kept; and let go.
    static std::vector<std::exception_ptr> kept;
    m.def("keep_thrown", [](int count, int depth) { probe::keep_thrown(kept, count, depth); });
    m.def("rethrow_first_kept", [] { std::rethrow_exception(kept.front()); });  // throw site: kept rethrow
    m.def("release_kept", [] { std::vector<std::exception_ptr>().swap(kept); });
    // Throws from a library with its own static C++ runtime and unwinder.
    m.def("throw_from_static_runtime", [](const std::string &library, const std::string &message) {
        auto *thrower = reinterpret_cast<void (*)(const char *)>(library_function(library, "static_thrower_throw"));
        if (!thrower) {
            throw std::runtime_error("static thrower not found");
        }
        thrower(message.c_str());
    });
    // The lines at each address as the shared lookup gives them (from a module's line table,
    // where it has one), and as the DWARF of the object's file gives them.
    using Lines = std::vector<std::pair<std::string, int>>;
    m.def("looked_up_lines", [](const std::vector<std::uintptr_t> &addresses) {
        std::vector<Lines> all;
        for (std::uintptr_t address : addresses) {
            vantrel::errors::Frames frames;
            std::vector<vantrel::errors::SourceLine> lines;
            if (frames.push(address)) {
                vantrel::errors::look_up_source_lines(frames, lines);
            }
            Lines &found = all.emplace_back();
            for (const auto &line : lines) {
                found.emplace_back(std::string(line.file), line.line);
            }
        }
        return all;
    });
    m.def("dwarf_lines", [](const std::vector<std::uintptr_t> &addresses) {
        std::vector<Lines> all;
        for (std::uintptr_t address : addresses) {
            std::vector<vantrel::errors::FoundLine> lines;
            if (auto object = vantrel::errors::loaded_object_at(address)) {
                object->line_table = nullptr;
                vantrel::errors::read_source_lines(*object, address, lines);
            }
            Lines &found = all.emplace_back();
            for (const auto &line : lines) {
                found.emplace_back(line.file, line.line);
            }
        }
        return all;
    });
}
