#include "time/time_stamp.h"

#include <datetime.h>

#include "interop/numbers.h"
#include "interop/interpreter.h"
#include "interop/text.h"

namespace py = pybind11;

namespace vantrel::time {
namespace {

// datetime.fromtimestamp(stamp, tz=zone) in one vectorcall.
py::object from_timestamp(py::handle datetime, double stamp, py::handle zone) {
    static const py::handle keywords = py::make_tuple(interned<"tz">()).release();
    const py::float_ seconds(stamp);
    PyObject *stack[] = {datetime.ptr(), seconds.ptr(), zone.ptr()};
    return checked(PyObject_VectorcallMethod(interned<"fromtimestamp">().ptr(), stack, 2, keywords.ptr()));
}

// The moment counted from the epoch in UTC and put into the zone: what fromtimestamp gives where
// the platform's C runtime breaks the moment into local time, for the moments that Windows'
// refuses (before 1970, after the year 3000).  Null, with no error set, for a moment that
// datetime cannot hold either.
py::object counted_from_epoch(py::handle datetime, double stamp, py::handle zone) {
    try {
        py::module_ module = import_module(interned<"datetime">());
        py::object utc = datetime(1970, 1, 1) + module.attr("timedelta")(py::arg("seconds") = stamp);
        return zone.attr("fromutc")(utc.attr("replace")(py::arg("tzinfo") = zone));
    } catch (py::error_already_set &) {
        return {};
    }
}

// The local time of the moment in the zone, as datetime.fromtimestamp gives it on Linux.
py::object local_time(py::handle datetime, double stamp, py::handle zone) {
    try {
        return from_timestamp(datetime, stamp, zone);
    } catch (py::error_already_set &refused) {
        if (!refused.matches(PyExc_OSError)) {
            throw;
        }
        if (py::object counted = counted_from_epoch(datetime, stamp, zone)) {
            return counted;
        }
        throw;
    }
}

struct CalendarFields {
    int year, month, day, hour, minute, second, microsecond;
};

int int_attr(py::handle object, py::handle name) {
    return object.attr(name).cast<Integer<int>>();
}

// Whether `object` is a datetime exactly, not a subclass, by datetime's C API. The API is
// fetched at first use; while it cannot be had (sys.modules["datetime"] replaced by one
// without it) every datetime counts as inexact and is read through its attributes.
bool is_exact_datetime(py::handle object) {
    if (!PyDateTimeAPI) {
        PyDateTime_IMPORT;
        if (!PyDateTimeAPI) {
            PyErr_Clear();
            return false;
        }
    }
    return PyDateTime_CheckExact(object.ptr());
}

CalendarFields calendar_fields(py::handle dt) {
    if (is_exact_datetime(dt)) {
        // What a datetime's own getters return, without an attribute lookup for each.
        PyObject *d = dt.ptr();
        return {PyDateTime_GET_YEAR(d), PyDateTime_GET_MONTH(d), PyDateTime_GET_DAY(d),
                PyDateTime_DATE_GET_HOUR(d), PyDateTime_DATE_GET_MINUTE(d), PyDateTime_DATE_GET_SECOND(d),
                PyDateTime_DATE_GET_MICROSECOND(d)};
    }
    return {int_attr(dt, interned<"year">()),   int_attr(dt, interned<"month">()),
            int_attr(dt, interned<"day">()),    int_attr(dt, interned<"hour">()),
            int_attr(dt, interned<"minute">()), int_attr(dt, interned<"second">()),
            int_attr(dt, interned<"microsecond">())};
}

}  // namespace

TimeStamp::TimeStamp(double stamp, const std::string &tz) : unix_seconds(stamp) {
    py::object datetime = import_module(interned<"datetime">()).attr(interned<"datetime">());
    py::object zone = call_method(import_module(interned<"pytz">()), interned<"timezone">(), decode_utf8(tz));
    py::object dt = local_time(datetime, unix_seconds, zone);

    const CalendarFields fields = calendar_fields(dt);
    year = fields.year;
    month = fields.month;
    day = fields.day;
    hour = fields.hour;
    minute = fields.minute;
    second = fields.second;
    microsecond = fields.microsecond;
    // Each from the microseconds alone: the sub-second part at three resolutions.
    decisecond = microsecond / 100000;
    centisecond = microsecond / 10000;
    millisecond = microsecond / 1000;
    iso = call_method(dt, interned<"isoformat">()).cast<std::string>();
    dt_ = std::move(dt);
}

py::object TimeStamp::stamp(const std::string &format) const {
    return call_method(dt_, interned<"strftime">(), decode_utf8(format));
}

std::optional<double> moment_of(py::handle other) {
    if (py::isinstance<TimeStamp>(other)) {
        return other.cast<const TimeStamp &>().unix_seconds;
    }
    if (PyLong_Check(other.ptr()) || PyFloat_Check(other.ptr())) {
        return other.cast<Float>();
    }
    return std::nullopt;
}

}  // namespace vantrel::time
