// A plain library, outside our modules: it throws, catches the exception itself and rethrows
// it, so the first throw is caught where our capture never looks.
#include <exception>
#include <stdexcept>

extern "C" __attribute__((visibility("default"))) void rethrower_catch_and_rethrow(const char *message) {
    try {
        throw std::runtime_error(message);
    } catch (...) {
        throw;  // rethrow site
    }
}

extern "C" __attribute__((visibility("default"))) void rethrower_catch_and_rethrow_exception(const char *message) {
    try {
        throw std::runtime_error(message);
    } catch (...) {
        std::rethrow_exception(std::current_exception());  // rethrow_exception site
    }
}
