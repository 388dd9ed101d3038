// vantrel.time._time: stopwatches, time-outs and time stamps.
#include <functional>

#include "binding/bound_class.h"
#include "binding/module.h"
#include "interop/interpreter.h"
#include "interop/numbers.h"
#include "time/stopwatch.h"
#include "time/time_stamp.h"
#include "time/timeout.h"

namespace py = pybind11;
using namespace vantrel::time;

namespace {

// The operand is taken as vantrel::Float, so that an error of its own __float__ propagates.
template <typename Comparison>
bool compare(const Stopwatch &self, vantrel::Float x) {
    // Comparison applies the Stopwatch's own operator to the converted number, so `Stopwatch() >
    // 0` compares elapsed() with 0.0; a never-started stopwatch reports -1.0 and so is below every
    // non-negative operand.
    return Comparison{}(self, x.value);
}

// int(x) as Python gives it for a float: truncated toward zero, and exact however far
// outside 32 bits (within them it is the 32-bit truncation).
py::int_ toward_zero(double x) {
    // Truncates toward zero, so -2.7 gives -2 and a never-started stopwatch gives -1;
    // PyLong_FromDouble raises for NaN or an infinity instead of returning a number.
    return vantrel::checked<py::int_>(PyLong_FromDouble(x));
}

}  // namespace

VANTREL_MODULE(_time, m) {
    // start and stop hand back the same Python object, kept alive by reference_internal, so calls
    // chain as `sw.start().stop()`.
    vantrel::class_<Stopwatch>(m, "Stopwatch")
        .def(py::init<>())
        .def("start", &Stopwatch::start, py::return_value_policy::reference_internal)
        .def("stop", &Stopwatch::stop, py::return_value_policy::reference_internal)
        .def("__int__", [](const Stopwatch &self) { return toward_zero(self.elapsed()); })
        .def("__float__", &Stopwatch::elapsed)
        .def("__gt__", &compare<std::greater<>>)
        .def("__ge__", &compare<std::greater_equal<>>)
        .def("__lt__", &compare<std::less<>>)
        .def("__le__", &compare<std::less_equal<>>)
        .def("__eq__", &compare<std::equal_to<>>)
        .def_property_readonly("elapsed", &Stopwatch::elapsed)
        .def_readonly("running", &Stopwatch::running);

    // Registered with Stopwatch as its base, so a Timeout also has start, stop, the comparisons
    // and elapsed.
    vantrel::class_<Timeout, Stopwatch>(m, "Timeout")
        .def(py::init<vantrel::Integer<int>>(), py::arg("timeout"))
        .def_property_readonly("timed_out", &Timeout::timed_out)
        .def("check", &Timeout::check);

    // The comparisons take a Moment, whose caster refuses any other object, so pybind11 answers
    // NotImplemented: `ts == "x"` is False, and `ts < 5` compares unix with 5.0.
    vantrel::class_<TimeStamp>(m, "TimeStamp")
        .def(py::init<vantrel::Float, std::string>(), py::arg("stamp"), py::arg("tz") = default_zone)
        .def("stamp", &TimeStamp::stamp, py::arg("format") = default_format)
        .def_readonly("year", &TimeStamp::year)
        .def_readonly("month", &TimeStamp::month)
        .def_readonly("day", &TimeStamp::day)
        .def_readonly("hour", &TimeStamp::hour)
        .def_readonly("minute", &TimeStamp::minute)
        .def_readonly("second", &TimeStamp::second)
        .def_readonly("decisecond", &TimeStamp::decisecond)
        .def_readonly("centisecond", &TimeStamp::centisecond)
        .def_readonly("millisecond", &TimeStamp::millisecond)
        .def_readonly("microsecond", &TimeStamp::microsecond)
        .def_readonly("unix", &TimeStamp::unix_seconds)
        .def_readonly("ISO", &TimeStamp::iso)
        .def("__float__", [](const TimeStamp &self) { return self.unix_seconds; })
        .def("__int__", [](const TimeStamp &self) { return toward_zero(self.unix_seconds); })
        .def("__repr__", &TimeStamp::repr)
        .def("__eq__", &TimeStamp::operator==, py::is_operator())
        .def("__lt__", &TimeStamp::operator<, py::is_operator())
        .def("__gt__", &TimeStamp::operator>, py::is_operator());
}
