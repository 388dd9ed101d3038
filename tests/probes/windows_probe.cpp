// The Windows probe, built from native/ like the package's own modules: the throws of the plain
// pybind11 probe (foreign.cpp), so that ours and the stock one run the same code.
#include <stdexcept>
#include <string>

#include "native/module.h"
#include "throw_rounds.h"

VANTREL_MODULE(_probe, m) {
    m.def("throw_runtime_error", [](const std::string &message) { throw std::runtime_error(message); });
    m.def("throw_unknown", [] { throw 42; });
    m.def("time_throws", &probe::time_throws);
}
