"""Stopwatch and Timeout: their states on a clock the test sets, the real clock, what they take
and compare with; a model of every sequence of starts, stops and reads."""

import math
import operator
import textwrap
import time

import pytest
from hypothesis import settings
from hypothesis import strategies as st
from hypothesis.stateful import RuleBasedStateMachine, initialize, precondition, rule

from helpers import PROBES, WINDOWS, FloatOnly, IndexOnly, IntOnly, MyFloat, Raising
from vantrel.time import Stopwatch, TimeStamp, Timeout


class MyStopwatch(Stopwatch):
    pass


class MyTimeout(Timeout):
    pass


# --- the monotonic clock under the test's control

CLOCK_PRELUDE = """
import ctypes
from vantrel.time import Stopwatch, Timeout
_now = ctypes.c_int64.in_dll(ctypes.CDLL(None), "vantrel_fake_clock_ns")
def at(seconds):
    _now.value = round(seconds * 1e9)
def at_ns(nanoseconds):
    _now.value = nanoseconds
import time
at_ns(123)
if time.monotonic_ns() != 123:
    raise SystemExit(77)
"""


@pytest.fixture
def on_fake_clock(python):
    """Run code in a fresh interpreter whose monotonic clock reads only what `at(seconds)` or
    `at_ns(nanoseconds)` last set; the code asserts for itself."""
    if WINDOWS:
        pytest.skip("the fake clock is a preloaded Linux library")

    def run(code):
        result = python(CLOCK_PRELUDE + textwrap.dedent(code), check=False, preload=PROBES / "libfake_clock.so")
        if result.returncode == 77:
            pytest.skip("the monotonic clock cannot be interposed here")
        assert result.returncode == 0, result.stderr

    return run


def test_stopwatch_through_its_states(on_fake_clock):
    on_fake_clock("""
        at(100)
        sw = Stopwatch()
        assert (sw.running, sw.elapsed, float(sw), int(sw)) == (False, -1.0, -1.0, -1)
        assert sw == -1 and not sw > 0
        assert sw.stop() is sw                       # stopped without a start
        at(105)
        assert (sw.running, sw.elapsed) == (False, -1.0)
        assert sw.start() is sw
        assert (sw.running, sw.elapsed) == (True, 0.0)
        at(107.5)
        assert (sw.elapsed, float(sw), int(sw)) == (2.5, 2.5, 2)
        sw.stop()
        at(200)
        assert (sw.running, sw.elapsed) == (False, 2.5)  # frozen
        sw.stop()
        assert sw.elapsed == 95.0                    # a second stop moves the end
        sw.start()
        at(201.25)
        assert (sw.running, sw.elapsed) == (True, 1.25)  # restarted from zero
    """)


def test_clock_reading_is_nanoseconds_divided_by_1e9(on_fake_clock):
    on_fake_clock("""
        at_ns(0)
        sw = Stopwatch().start()
        at_ns(3)
        assert sw.stop().elapsed == 3 / 1e9 != 3 * 1e-9
    """)


@pytest.mark.parametrize("seconds, expected", [(2.9, 2), (2**31 - 0.5, 2**31 - 1), (2**31 + 0.5, 2**31),
                                               (5e9, 5_000_000_000)])
def test_int_truncates_toward_zero_and_stays_exact_beyond_32_bits(on_fake_clock, seconds, expected):
    on_fake_clock(f"""
        at(0)
        sw = Stopwatch().start()
        at({seconds!r})
        assert int(sw) == {expected!r}, int(sw)
    """)


def test_int_of_a_reading_below_the_start(on_fake_clock):
    on_fake_clock("""
        at(0)
        sw = Stopwatch().start()
        at(10)
        sw.start()
        at(7.5)                                      # a reading below the start
        assert int(sw) == -2
    """)


def test_stopwatch_comparisons(on_fake_clock):
    on_fake_clock("""
        at(0)
        sw = Stopwatch().start()
        at(2.5)
        assert sw > 2 and sw >= 2.5 and sw <= 2.5 and sw < 3 and sw == 2.5 and sw != 3
        assert not (sw > 2.5 or sw < 2.5 or sw == 2 or sw != 2.5)
        nan = float("nan")
        assert not (sw > nan or sw >= nan or sw < nan or sw <= nan or sw == nan) and sw != nan
        new = Stopwatch()
        assert sw > new and new < sw and new == Stopwatch() and 3 > sw
    """)


def test_timeout_limit_is_inclusive(on_fake_clock):
    on_fake_clock("""
        at(0)
        t = Timeout(2)
        assert t.running
        at(1.999999999)
        assert not t.timed_out and t.check() is None
        at(2)
        assert t.timed_out
        try:
            t.check()
        except TimeoutError as e:
            assert str(e) == "The operation timed out."
        else:
            raise AssertionError("no TimeoutError")
        one = Timeout(True)
        at(2.5)
        assert not one.timed_out
        at(3)
        assert one.timed_out
    """)


@pytest.mark.parametrize("limit", [0, -5])
def test_a_limit_of_zero_or_less_is_reached_at_once(on_fake_clock, limit):
    on_fake_clock(f"""
        at(2)
        assert Timeout({limit}).timed_out            # with nothing elapsed
    """)


def test_stopped_timeout_waits_until_started_again(on_fake_clock):
    on_fake_clock("""
        at(0)
        t = Timeout(2)
        at(1)
        t.stop()
        at(100)
        assert not t.timed_out and t.check() is None
        t.start()                                    # the whole limit anew
        at(101.5)
        assert not t.timed_out
        at(102)
        assert t.timed_out
    """)


# --- Stopwatch and Timeout on the real clock


@pytest.mark.parametrize("make", [Stopwatch, lambda: Timeout(5), MyStopwatch, lambda: MyTimeout(5)],
                         ids=["Stopwatch", "Timeout", "Stopwatch subclass", "Timeout subclass"])
def test_start_and_stop_give_back_the_same_object(make):
    sw = make()
    assert sw.start() is sw
    assert sw.stop() is sw
    assert sw.start().stop().elapsed >= 0


def test_timeout_is_a_running_stopwatch():
    t = Timeout(3600)
    assert isinstance(t, Stopwatch) and issubclass(Timeout, Stopwatch)
    assert t.running and t.elapsed >= 0
    assert not t.timed_out and t.check() is None
    assert Timeout(timeout=3).stop().timed_out is False
    assert not hasattr(t, "timeout")


def test_timeout_error_is_plain_python():
    with pytest.raises(TimeoutError) as info:
        Timeout(0).check()
    assert type(info.value) is TimeoutError
    assert info.value.args == ("The operation timed out.",)
    assert info.value.__cause__ is None and info.value.__context__ is None


@pytest.mark.parametrize("limit", [7, IndexOnly(), IntOnly(), 2**31 - 1, -2**31])
def test_timeout_accepts_32_bit_integers(limit):
    assert Timeout(limit).stop().timed_out is (int(limit) <= 0)


@pytest.mark.parametrize("limit", [1.5, 7.0, MyFloat(7), 2**31, -2**31 - 1, "5", None])
def test_timeout_refuses_others(limit):
    with pytest.raises(TypeError, match="incompatible constructor arguments"):
        Timeout(limit)


@pytest.mark.parametrize("operand", [1, True, 2.5, MyFloat(2.5), IndexOnly(), FloatOnly(),
                                     Stopwatch(), Timeout(9), TimeStamp(0, "UTC")])
def test_stopwatch_compares_with_what_converts_to_float(operand):
    assert Stopwatch() <= operand


@pytest.mark.parametrize("op", [operator.eq, operator.ne, operator.gt, operator.ge, operator.lt, operator.le])
@pytest.mark.parametrize("operand", ["x", None, b"1", [1.0]])
def test_stopwatch_compared_with_anything_else_is_type_error(op, operand):
    with pytest.raises(TypeError, match="incompatible function arguments"):
        op(Stopwatch(), operand)


@pytest.mark.parametrize(
    "convert",
    [
        *[lambda x, op=op: op(Stopwatch(), Raising(x))
          for op in (operator.gt, operator.ge, operator.lt, operator.le, operator.eq)],
        lambda x: Timeout(Raising(x)),
    ],
    ids=["Stopwatch >", ">=", "<", "<=", "==", "Timeout(limit)"],
)
def test_errors_of_an_operands_own_conversion_pass_through(convert, own_error):
    with pytest.raises(type(own_error)) as info:
        convert(own_error)
    assert info.value is own_error


def test_python_subclass_of_timeout():
    assert type(MyTimeout(0)).__mro__[1:3] == (Timeout, Stopwatch) and MyTimeout(0).timed_out


# --- any sequence of starts, stops and reads


class Bracket:
    """The monotonic clock's readings just before and just after a call: the clock read
    inside the call lies between them (the same clock, divided alike)."""

    def __init__(self, call):
        self.low = time.monotonic_ns() / 1e9
        self.result = call()
        self.high = time.monotonic_ns() / 1e9


class StopwatchModel(RuleBasedStateMachine):
    """start, stop and reads in any order, against the state table: new, running, stopped,
    stopped without a start; every elapsed time within what the clock allows."""

    @initialize(limit=st.one_of(st.none(), st.sampled_from([-5, 0, 3600])))
    def make(self, limit):
        self.limit = limit
        if limit is None:
            self.sw, self.start = Stopwatch(), None
        else:
            made = Bracket(lambda: Timeout(limit))
            self.sw, self.start = made.result, made
        self.stop = None

    @rule()
    def start_it(self):
        started = Bracket(self.sw.start)
        assert started.result is self.sw
        self.start, self.stop = started, None

    @rule()
    def stop_it(self):
        stopped = Bracket(self.sw.stop)
        assert stopped.result is self.sw
        self.stop = stopped

    def bounds(self, read):
        """The least and greatest elapsed time that a read bracketed by `read` may give."""
        end = self.stop or read
        return end.low - self.start.high, end.high - self.start.low

    @rule(x=st.one_of(st.floats(-2, 2), st.integers(-2, 2), st.just(math.nan)))
    def read(self, x):
        read = Bracket(lambda: self.sw.elapsed)
        e = read.result
        if self.start is None:
            assert e == -1.0 and not self.sw.running
        else:
            low, high = self.bounds(read)
            assert max(low, 0.0) <= e <= high
            assert self.sw.running == (self.stop is None)
        if self.start is None or self.stop is not None:  # frozen: every read agrees
            assert float(self.sw) == e and int(self.sw) == math.trunc(e)
            assert [self.sw > x, self.sw >= x, self.sw < x, self.sw <= x, self.sw == x] == [
                e > x, e >= x, e < x, e <= x, e == x]

    @precondition(lambda self: self.limit is not None)
    @rule()
    def check(self):
        # A limit of 0 or less is reached at once; an hour never within a test.
        frozen = self.start is not None and self.stop is not None
        expected = self.limit <= 0 or (frozen and self.sw.elapsed >= self.limit)
        assert self.sw.timed_out == expected
        if expected:
            with pytest.raises(TimeoutError, match=r"^The operation timed out\.$"):
                self.sw.check()
        else:
            assert self.sw.check() is None


TestStopwatch = StopwatchModel.TestCase
TestStopwatch.settings = settings(max_examples=150, stateful_step_count=15, deadline=None)
