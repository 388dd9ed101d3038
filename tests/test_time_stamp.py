"""TimeStamp: the fields, text forms and conversions of a moment in a zone, its comparisons, the
errors of pytz and datetime it passes on; its fields against datetime's for generated moments."""

import datetime
import decimal
import fractions
import gc
import math
import operator
import re
import sys
import types
import weakref

import pytest
import pytz
from hypothesis import given
from hypothesis import strategies as st

from helpers import FAST, FloatOnly, IndexOnly, MyFloat, Raising, from_timestamp, raises_native
from vantrel.time import Stopwatch, TimeStamp

NAN = float("nan")


class MyStamp(TimeStamp):
    pass


def test_epoch_in_the_default_zone():
    ts = TimeStamp(0)
    fields = (ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.microsecond)
    assert fields == (1969, 12, 31, 19, 0, 0, 0)
    assert ts.ISO == "1969-12-31T19:00:00-05:00"
    assert repr(ts) == "<TimeStamp '1969-12-31T19:00:00-05:00>"


def test_fractions_of_a_second():
    ts = TimeStamp(1.25, "UTC")
    assert (ts.second, ts.microsecond, ts.decisecond, ts.centisecond, ts.millisecond) == (1, 250000, 2, 25, 250)
    assert ts.unix == float(ts) == 1.25 and int(ts) == 1
    assert ts.ISO == "1970-01-01T00:00:01.250000+00:00"
    assert ts.stamp() == "1970-01-01 00:00:01" and ts.stamp("%H:%M") == "00:00"
    # Each coarser field comes from the microseconds alone, not as a remainder.
    fine = TimeStamp(0.987654, "UTC")
    assert (fine.microsecond, fine.millisecond, fine.centisecond, fine.decisecond) == (987654, 987, 98, 9)


@pytest.mark.parametrize("stamp", [-2e9, -1.5, 0, 1_700_000_000.123456, 2**31 - 1, 4e9])
@pytest.mark.parametrize("zone", ["UTC", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe", "Europe/London"])
def test_fields_match_datetime_in_every_zone(zone, stamp):
    ts = TimeStamp(stamp, zone)
    dt = from_timestamp(stamp, pytz.timezone(zone))
    assert (ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.microsecond) == (
        dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, dt.microsecond)
    assert ts.ISO == dt.isoformat() and ts.stamp("%c %Z") == dt.strftime("%c %Z")


# Moments and their fields written out, on every platform: Windows' C runtime refuses to break
# those before 1970 and after the year 3000 into local time, where the fields are counted from the
# epoch in UTC instead, as Linux gives them.
@pytest.mark.parametrize("stamp, zone, iso", [
    (-1, "America/New_York", "1969-12-31T18:59:59-05:00"),
    (-1.5, "UTC", "1969-12-31T23:59:58.500000+00:00"),
    (-1e-06, "Asia/Tokyo", "1970-01-01T08:59:59.999999+09:00"),
    (-2e9, "Asia/Kolkata", "1906-08-17T01:56:40+05:30"),
    (-6e10, "UTC", "0068-09-03T13:20:00+00:00"),
    (0, "UTC", "1970-01-01T00:00:00+00:00"),
    (1_700_000_000.123456, "Europe/London", "2023-11-14T22:13:20.123456+00:00"),
    (4e10, "UTC", "3237-07-19T23:06:40+00:00"),
    (1e11, "Australia/Lord_Howe", "5138-11-16T20:46:40+11:00"),
    (253402300799.5, "UTC", "9999-12-31T23:59:59.500000+00:00"),
])
def test_fields_of_known_moments(stamp, zone, iso):
    ts = TimeStamp(stamp, zone)
    assert ts.ISO == iso
    date, time = iso[:26 if "." in iso else 19].split("T")
    seconds, _, micro = time.partition(".")
    fields = [*map(int, date.split("-")), *map(int, seconds.split(":")), int(micro or 0)]
    assert [ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.microsecond] == fields


def test_keywords_and_text_forms():
    assert TimeStamp(stamp=0, tz="UTC").stamp(format="%Y") == "1970"
    assert TimeStamp(0, tz=b"Asia/Tokyo").ISO == TimeStamp(0, bytearray(b"Asia/Tokyo")).ISO == (
        "1970-01-01T09:00:00+09:00")
    assert TimeStamp(0, "UTC").stamp(b"%d.%m.") == "01.01."
    assert TimeStamp(0, "UTC").stamp("caf\u00e9 %Y") == "caf\u00e9 1970"


def test_zone_text_is_taken_before_python_code_runs(python):
    # The construction imports datetime; an import hook enlarges the zone's bytearray there, which
    # frees the buffer it held.
    code = """
import sys
from vantrel.time import TimeStamp
zone = bytearray(b"UTC")
class Enlarge:
    def find_spec(self, name, path=None, target=None):
        if name == "datetime":
            zone[:] = b"Asia/Tokyo" * 100_000
sys.modules.pop("datetime", None)
sys.meta_path.insert(0, Enlarge())
print(TimeStamp(0, zone).ISO)
"""
    assert python(code).stdout == "1970-01-01T00:00:00+00:00\n"


@pytest.mark.parametrize("stamp, unix", [(7, 7.0), (True, 1.0), (MyFloat(2.5), 2.5), (IndexOnly(), 7.0),
                                         (FloatOnly(), 2.5), (Stopwatch(), -1.0)])
def test_stamp_converts_to_float(stamp, unix):
    ts = TimeStamp(stamp, "UTC")
    assert type(ts.unix) is float and ts.unix == unix


@pytest.mark.parametrize("args", [("0",), (None,), (0, 5), (0, None), (0, "\ud800")])
def test_arguments_that_do_not_convert(args):
    with pytest.raises(TypeError, match="incompatible constructor arguments"):
        TimeStamp(*args)


@pytest.mark.parametrize("fmt", [5, None, "\ud800"])
def test_formats_that_do_not_convert(fmt):
    with pytest.raises(TypeError, match="incompatible function arguments"):
        TS.stamp(fmt)


@pytest.mark.parametrize("stamp, expected", [(2.9, 2), (-2.9, -2), (2**31 - 1, 2**31 - 1), (2**31, 2**31),
                                             (-2**31 - 1.5, -2**31 - 1), (253402300799.5, 253402300799)])
def test_int_truncates_toward_zero_beyond_32_bits_too(stamp, expected):
    value = int(TimeStamp(stamp, "UTC"))
    assert type(value) is int and value == expected


def test_equal_moments_in_different_zones():
    assert TimeStamp(10, "UTC") == TimeStamp(10, "Asia/Tokyo")
    assert TimeStamp(10, "UTC").ISO != TimeStamp(10, "Asia/Tokyo").ISO


TS = TimeStamp(10)


@pytest.mark.parametrize(
    "comparison, expected",
    [
        (lambda: TS == 10, True),
        (lambda: TS != 10, False),
        (lambda: TS < 11.5, True),
        (lambda: TS > True, True),  # bool counts as 1.0
        (lambda: TS == MyFloat(10), True),
        (lambda: TS == TimeStamp(10, "UTC"), True),
        (lambda: TS < MyStamp(11), True),
        (lambda: MyStamp(9) < TS, True),
        (lambda: 11 > TS, True),
        (lambda: TS == NAN or TS < NAN or TS > NAN, False),
        # A stopwatch is no moment: its own comparison answers, with the stamp's float.
        (lambda: TimeStamp(-1, "UTC") == Stopwatch(), True),
        (lambda: TS > Stopwatch(), True),
        (lambda: TS < Stopwatch(), False),
    ],
)
def test_comparisons(comparison, expected):
    assert comparison() is expected


# Every operator at an equal moment, a lesser and a greater one, against a TimeStamp, an int
# and a float, from either side.
@pytest.mark.parametrize("other, order", [(10, 0), (9, 1), (11, -1), (10.0, 0), (9.5, 1), (10.5, -1)])
@pytest.mark.parametrize("as_stamp", [False, True], ids=["number", "TimeStamp"])
def test_every_operator_at_equal_lesser_and_greater_moments(other, order, as_stamp):
    if as_stamp:
        other = TimeStamp(other, "Asia/Tokyo")
    assert (TS == other, TS != other, TS < other, TS > other) == (order == 0, order != 0, order < 0, order > 0)
    assert (other == TS, other != TS, other < TS, other > TS) == (order == 0, order != 0, order > 0, order < 0)


class Reflected:
    """An operand whose own reflected comparisons answer for it."""

    def __eq__(self, other):
        return "eq"

    def __lt__(self, other):
        return "lt"

    def __gt__(self, other):
        return "gt"


@pytest.mark.parametrize("other", [None, "10", b"10", [10], object(), decimal.Decimal(10), fractions.Fraction(10),
                                   datetime.datetime.now(), datetime.timedelta(seconds=10), IndexOnly(),
                                   FloatOnly(), Raising(TypeError("converted"))],
                         ids=lambda other: type(other).__name__)
def test_what_stands_for_no_moment_is_not_compared(other):
    for method in (TS.__eq__, TS.__lt__, TS.__gt__):
        assert method(other) is NotImplemented
    assert (TS == other, other == TS, TS != other, other != TS) == (False, False, True, True)
    for op in (operator.lt, operator.gt, operator.le, operator.ge):
        for left, right in ((TS, other), (other, TS)):
            with pytest.raises(TypeError, match="not supported between instances"):
                op(left, right)


def test_the_other_operands_own_comparison_answers():
    assert (TS == Reflected(), TS < Reflected(), TS > Reflected()) == ("eq", "gt", "lt")


@pytest.mark.parametrize("op", [operator.le, operator.ge])
def test_no_less_or_greater_equal(op):
    with pytest.raises(TypeError, match="not supported"):
        op(TS, 10)


def test_int_beyond_a_double_is_the_cast_error():
    with raises_native("Unable to cast"):
        TS == 10**400  # noqa: B015


def test_unknown_zone_is_pytz_own_error():
    with pytest.raises(pytz.UnknownTimeZoneError) as info:
        TimeStamp(0, "Nowhere/City")
    assert type(info.value) is pytz.UnknownTimeZoneError


@pytest.mark.parametrize("stamp", [NAN, float("inf"), float("-inf"), 1e20, 1e12])
def test_stamps_fromtimestamp_refuses_raise_its_own_error(stamp):
    with pytest.raises(Exception) as expected:
        datetime.datetime.fromtimestamp(stamp, tz=pytz.utc)
    with pytest.raises(type(expected.value), match=re.escape(str(expected.value))):
        TimeStamp(stamp, "UTC")


def test_zone_module_is_looked_up_by_name_at_every_construction(monkeypatch):
    asked = []
    fake = types.ModuleType("pytz")
    fake.timezone = lambda name: asked.append(name) or pytz.utc
    monkeypatch.setitem(sys.modules, "pytz", fake)
    TimeStamp(0, "Europe/Paris")
    TimeStamp(0, "Europe/Paris")
    assert asked == ["Europe/Paris", "Europe/Paris"]


def test_a_datetime_subclass_is_read_through_its_attributes(monkeypatch):
    class Shifted(datetime.datetime):
        @property
        def year(self):
            return 1234

    TimeStamp(0)  # the datetime C API is fetched by the first construction
    fake = types.ModuleType("datetime")
    fake.datetime = Shifted
    monkeypatch.setitem(sys.modules, "datetime", fake)
    ts = TimeStamp(0, "UTC")
    assert (ts.year, ts.month, ts.day) == (1234, 1, 1)


def test_a_datetime_that_holds_its_stamp_is_collected(monkeypatch):
    class Moment(datetime.datetime):
        def strftime(self, format):
            return self  # stamp() hands back what strftime gives: here the datetime itself

    fake = types.ModuleType("datetime")
    fake.datetime = Moment
    monkeypatch.setitem(sys.modules, "datetime", fake)
    stamp = TimeStamp(0, "UTC")
    moment = stamp.stamp()
    moment.owner = stamp
    alive = weakref.ref(moment)
    del stamp, moment
    gc.collect()
    assert alive() is None


def test_errors_of_a_datetime_fields_own_conversion_pass_through(monkeypatch, own_error):
    class Odd(datetime.datetime):
        @property
        def year(self):
            return Raising(own_error)

    fake = types.ModuleType("datetime")
    fake.datetime = Odd
    monkeypatch.setitem(sys.modules, "datetime", fake)
    with pytest.raises(type(own_error)) as info:
        TimeStamp(0, "UTC")
    assert info.value is own_error


def test_without_pytz_the_module_imports_and_every_stamp_fails(python):
    out = python(
        "import sys\n"
        "sys.modules['pytz'] = None\n"
        "from vantrel.time import Stopwatch, TimeStamp\n"
        "print(Stopwatch().elapsed)\n"
        "for _ in range(2):\n"
        "    try:\n"
        "        TimeStamp(0)\n"
        "    except ImportError as e:\n"
        "        print(type(e).__name__)\n"
    ).stdout.split()
    assert out == ["-1.0", "ModuleNotFoundError", "ModuleNotFoundError"]


class OwnFloat(int):
    """An int whose own __float__ raises `error`."""

    def __new__(cls, error):
        number = super().__new__(cls, 5)
        number.error = error
        return number

    def __float__(self):
        raise self.error


@pytest.mark.parametrize(
    "convert",
    [
        lambda x: TimeStamp(Raising(x), "UTC"),
        lambda x: TimeStamp(0, "UTC") == OwnFloat(x),
        lambda x: TimeStamp(0, "UTC") < OwnFloat(x),
    ],
    ids=["TimeStamp(stamp)", "TimeStamp ==", "TimeStamp <"],
)
def test_errors_of_an_operands_own_conversion_pass_through(convert, own_error):
    with pytest.raises(type(own_error)) as info:
        convert(own_error)
    assert info.value is own_error


def test_python_subclass():
    stamp = MyStamp(5, "UTC")
    assert repr(stamp) == "<TimeStamp '1970-01-01T00:00:05+00:00>" and stamp == 5


# --- generated moments


ZONES = st.sampled_from(pytz.common_timezones)
# Seconds from before year 1 to after year 9999, so that datetime's own refusals come up too.
STAMPS = st.one_of(st.floats(-7e10, 3.2e11), st.integers(-2**31, 2**31), st.sampled_from([math.nan, math.inf]))
FORMATS = st.sampled_from(["%Y-%m-%d %H:%M:%S", "%H:%M %Z %z", "%j %a %b", "%f", "%%"])
FIELDS = ["year", "month", "day", "hour", "minute", "second", "microsecond"]


@FAST
@given(stamp=STAMPS, zone=ZONES, format=FORMATS)
def test_time_stamp_fields_are_those_of_fromtimestamp(stamp, zone, format):
    try:
        dt = from_timestamp(stamp, pytz.timezone(zone))
    except Exception as error:  # noqa: BLE001  (TimeStamp must raise the very same)
        with pytest.raises(type(error)):
            TimeStamp(stamp, zone)
        return
    ts = TimeStamp(stamp, zone)
    assert [getattr(ts, name) for name in FIELDS] == [getattr(dt, name) for name in FIELDS]
    micro = dt.microsecond
    assert (ts.decisecond, ts.centisecond, ts.millisecond) == (micro // 100000, micro // 10000, micro // 1000)
    assert ts.ISO == dt.isoformat() and repr(ts) == f"<TimeStamp '{dt.isoformat()}>"
    assert ts.unix == float(ts) == float(stamp)
    if -2**31 <= stamp < 2**31:
        assert int(ts) == math.trunc(stamp)
    assert ts.stamp() == dt.strftime("%Y-%m-%d %H:%M:%S") and ts.stamp(format) == dt.strftime(format)


@FAST
@given(a=st.floats(-1e10, 1e10), b=st.one_of(st.floats(-1e10, 1e10), st.integers(-10**10, 2**33)),
       zones=st.tuples(ZONES, ZONES), other=st.sampled_from([None, "10", (), object()]))
def test_time_stamps_compare_as_their_unix_seconds(a, b, zones, other):
    x, y = TimeStamp(a, zones[0]), TimeStamp(b, zones[1])
    truth = (a == b, a < b, a > b)
    assert (x == y, x < y, x > y) == truth
    assert (x == b, x < b, x > b) == truth
    assert (x != y) == (a != b)
    assert (x == other, x != other) == (False, True)
    with pytest.raises(TypeError):
        x < other  # noqa: B015
