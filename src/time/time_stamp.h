// TimeStamp: one moment (seconds since the Unix epoch) broken into calendar fields in a
// named zone by Python's datetime and pytz (pytz's offsets after 2037: see the README).
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::time {

// What a time stamp compares with, as seconds since the epoch.
struct Moment {
    double unix_seconds;
};

inline constexpr std::string_view default_zone = "America/New_York";
inline constexpr std::string_view default_format = "%Y-%m-%d %H:%M:%S";

// Immutable once built: the constructor sets every field and Python reads them read-only,
// so they are plain public values that cost no Python call to read.
class TimeStamp {
public:
    // Imports datetime and pytz by name on every construction; whatever they raise (no
    // pytz, an unknown zone, a stamp fromtimestamp refuses) propagates unchanged.
    TimeStamp(double stamp, const std::string &tz);

    // The datetime's strftime(format), returned unchanged.
    pybind11::object stamp(const std::string &format) const;

    std::string repr() const { return "<TimeStamp '" + iso + ">"; }

    // Comparisons by the moment alone, whatever the zones.
    bool operator==(Moment other) const { return unix_seconds == other.unix_seconds; }
    bool operator<(Moment other) const { return unix_seconds < other.unix_seconds; }
    bool operator>(Moment other) const { return unix_seconds > other.unix_seconds; }

    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int decisecond = 0;
    int centisecond = 0;
    int millisecond = 0;
    int microsecond = 0;
    std::string iso;
    double unix_seconds;

    // For the cycle collector: the datetime is whatever datetime.fromtimestamp made.
    std::array<pybind11::object *, 1> held_objects() { return {&dt_}; }

private:
    pybind11::object dt_;  // the zone-aware datetime; one reference of our own
};

// The moment `other` stands for: a TimeStamp's `unix`, or an int or float (subclasses and bool
// included) by its value; none for any other object, which stands for no moment.  An int too
// large for a double is pybind11's cast error.
std::optional<double> moment_of(pybind11::handle other);

}  // namespace vantrel::time

namespace pybind11::detail {

// A Moment's caster refuses what stands for no moment, so that a comparison bound as an
// operator answers NotImplemented for it and Python's own rules decide (== False, < TypeError).
template <>
struct type_caster<vantrel::time::Moment> {
    PYBIND11_TYPE_CASTER(vantrel::time::Moment, make_caster<vantrel::time::TimeStamp>::name + const_name(" | float"));

    bool load(handle source, bool) {
        const std::optional<double> seconds = vantrel::time::moment_of(source);
        value = {seconds.value_or(0.0)};
        return seconds.has_value();
    }
};

}  // namespace pybind11::detail
