"""UnconsumingIO: reads that do not consume, sizes, what streams yield, the write overloads; a
model of any sequence of reads, writes and stream results."""

import array
import decimal
import gc
import io
import sys
import weakref

import pytest
from hypothesis import settings
from hypothesis import strategies as st
from hypothesis.stateful import RuleBasedStateMachine, initialize, invariant, precondition, rule

from helpers import ANY_TEXT, HEADER, Raising, raises_native
from vantrel.text import UnconsumingIO

CAST_NONE = (
    "Unable to cast Python instance of type <class 'NoneType'> to C++ type '?' "
    "(#define PYBIND11_DETAILED_ERROR_MESSAGES or compile in debug mode for details)"
)


def cast_error(kind):
    return f"Unable to cast Python instance of type {kind} to C++ type '?'"


class Chunks:
    """A stream whose read() yields the given results one per call (raising those that are
    exceptions), then empty text; it records what it wrote."""

    def __init__(self, *results):
        self.results = list(results)
        self.written = []

    def read(self):
        result = self.results.pop(0) if self.results else ""
        if isinstance(result, BaseException):
            raise result
        return result

    def write(self, text):
        self.written.append(text)


class Text(str):
    pass


class Raw(bytes):
    pass


@pytest.mark.parametrize(
    "size, expected",
    [
        (None, "abc"),
        (0, ""),
        (2, "ab"),
        (3, "abc"),
        (10, "abc"),
        (True, "a"),
        (False, ""),
        (decimal.Decimal("2.9"), "ab"),
        (2**64 - 1, "abc"),
    ],
)
def test_sizes_count_bytes_from_the_start(size, expected):
    stream = UnconsumingIO("abc")
    assert stream.read(size) == expected
    assert stream.read(size=size) == expected
    assert stream.read() == "abc"


def test_reads_return_everything_read_so_far():
    stream = UnconsumingIO(Chunks("ab", b"cd", "", bytearray(b"e")))
    assert [stream.read(), stream.read(1), stream.read(), stream.read(3), stream.read(), stream.read()] == [
        "ab",
        "a",
        "abcd",
        "abc",
        "abcde",
        "abcde",
    ]


@pytest.mark.parametrize("source", [io.StringIO(), io.BytesIO(), ""])
def test_a_stream_with_nothing_to_yield_reads_empty(source):
    assert UnconsumingIO(source).read() == ""


def test_a_str_is_wrapped_in_a_string_stream_and_other_objects_are_not():
    assert UnconsumingIO(Text("sub")).read() == "sub"
    with pytest.raises(AttributeError, match="'bytes' object has no attribute 'read'"):
        UnconsumingIO(b"abc").read()
    with pytest.raises(AttributeError, match="'NoneType' object has no attribute 'read'"):
        UnconsumingIO(None).read()
    with pytest.raises(AttributeError, match="'NoneType' object has no attribute 'write'"):
        UnconsumingIO(None).write("x")


def test_writes_go_to_the_stream_at_its_own_position():
    before = UnconsumingIO("hello")
    before.write("J")
    assert before.read() == "ello"

    after = UnconsumingIO("ab")
    assert after.read() == "ab"
    after.write("cd")
    assert after.read() == "ab"

    target = io.StringIO()
    empty = UnconsumingIO(target)
    empty.write("x")
    assert target.getvalue() == "x"
    assert empty.read() == ""


WIDE = "é€😀"  # 2, 3 and 4 bytes


@pytest.mark.parametrize("size, expected", [(2, "é"), (5, "é€"), (9, "é€😀"), (100, "é€😀")])
def test_non_ascii_is_counted_in_utf8_bytes(size, expected):
    assert UnconsumingIO(WIDE).read(size) == expected


@pytest.mark.parametrize("cut", [1, 3, 4, 6, 7, 8])
def test_a_size_that_cuts_a_character_fails_and_keeps_the_text(cut):
    stream = UnconsumingIO(WIDE)
    with pytest.raises(UnicodeDecodeError, match="unexpected end of data"):
        stream.read(cut)
    assert stream.read() == WIDE


@pytest.mark.parametrize(
    "size, kind",
    [
        (-1, "<class 'int'>"),
        (2**64, "<class 'int'>"),
        (2.0, "<class 'float'>"),
        (type("Real", (float,), {})(1.0), "<class 'test_text.Real'>"),
        ("3", "<class 'str'>"),
        (b"3", "<class 'bytes'>"),
        (object(), "<class 'object'>"),
        (1j, "<class 'complex'>"),
        (decimal.Decimal("-1"), "<class 'decimal.Decimal'>"),
    ],
)
def test_a_refused_size_keeps_what_the_stream_yielded(size, kind):
    stream = UnconsumingIO(Chunks("ab", "cd"))
    assert stream.read(0) == ""
    with raises_native(cast_error(kind)):
        stream.read(size)
    assert stream.read() == "abcd"


def test_errors_of_the_sizes_and_chunks_own_code_pass_through(own_error):
    stream = UnconsumingIO(Chunks("ab", Raising(own_error), "cd"))
    with pytest.raises(type(own_error)) as info:
        stream.read(Raising(own_error))  # after "ab" was taken
    assert info.value is own_error
    with pytest.raises(type(own_error)) as info:
        stream.read()  # a chunk whose __buffer__ raises
    assert info.value is own_error
    with pytest.raises(ValueError, match="NaN"):
        stream.read(decimal.Decimal("NaN"))  # Decimal's own int() refuses it
    assert stream.read() == "abcd"


def test_a_result_holding_no_data_is_a_cast_error_and_leaves_the_buffer():
    stream = UnconsumingIO(Chunks("ab", None, 5, 1.5, [1, 2], object(), "cd"))
    assert stream.read() == "ab"
    with raises_native(CAST_NONE):
        stream.read()
    for kind in ("<class 'int'>", "<class 'float'>", "<class 'list'>", "<class 'object'>"):
        with raises_native(cast_error(kind)):
            stream.read()
    assert stream.read() == "abcd"


@pytest.mark.parametrize(
    "result, held",
    [
        ("café", "café".encode()),
        (Text("sub"), b"sub"),
        (b"caf\xc3\xa9", b"caf\xc3\xa9"),
        (Raw(b"raw"), b"raw"),
        (bytearray(b"array"), b"array"),
        (memoryview(b"view"), b"view"),
        (memoryview(b"a-b-c")[::2], b"abc"),
        (array.array("B", b"numbers"), b"numbers"),
    ],
)
def test_what_a_stream_yields_enters_as_its_bytes(result, held):
    assert UnconsumingIO(Chunks(result)).read() == held.decode()


@pytest.mark.parametrize(
    "result, held",
    [
        (b"ok\xff", b"ok\xff"),
        ("ok\udcff", b"ok\xff"),  # surrogateescape, as sys.stdin yields for bytes that are not UTF-8
        ("ok\ud800", b"ok\xed\xa0\x80"),  # surrogatepass: escapes no byte
        ("ok\udcff\ud800", b"ok\xed\xb3\xbf\xed\xa0\x80"),
    ],
)
def test_bytes_that_are_not_utf8_are_kept_and_fail_only_the_reads_covering_them(result, held):
    stream = UnconsumingIO(Chunks(result, "!"))
    with pytest.raises(UnicodeDecodeError) as info:
        stream.read()
    assert info.value.object == held
    assert stream.read(2) == "ok"
    with pytest.raises(UnicodeDecodeError) as info:
        stream.read()
    assert info.value.object == held + b"!"


def test_errors_of_the_stream_pass_through_and_leave_the_buffer():
    stream = UnconsumingIO(Chunks("ab", LookupError("gone"), KeyboardInterrupt(), "cd"))
    assert stream.read() == "ab"
    with pytest.raises(LookupError, match="gone"):
        stream.read()
    with pytest.raises(KeyboardInterrupt):
        stream.read()
    assert stream.read() == "abcd"

    closed = io.StringIO("x")
    closed.close()
    with pytest.raises(ValueError, match="closed file"):
        UnconsumingIO(closed).read()
    with pytest.raises(TypeError, match="a bytes-like object is required, not 'str'"):
        UnconsumingIO(io.BytesIO()).write("x")


class Decoding(bytes):
    """A bytes subclass whose own decode() answers `result`."""

    def decode(self, *args):
        self.args = args
        return self.result


class SpellingArray(bytearray):
    def decode(self, *args):
        raise AssertionError("the text overload takes a bytearray's bytes as they are")


def decoding(result):
    data = Decoding(b"ignored")
    data.result = result
    return data


@pytest.mark.parametrize(
    "argument, written",
    [
        ("x", "x"),
        ("é€😀", "é€😀"),
        (Text("sub"), "sub"),
        ("", ""),
        (b"caf\xc3\xa9", "café"),
        (Raw(b"raw"), "raw"),
        (decoding("own"), "own"),
        (decoding(Text("own sub")), "own sub"),
        (decoding(42), "42"),
        (bytearray(b"caf\xc3\xa9"), "café"),
        (SpellingArray(b"as is"), "as is"),
    ],
    ids=repr,  # pytest would name a bytes parameter through its overridden decode()
)
def test_write_hands_the_stream_a_str(argument, written):
    target = Chunks()
    UnconsumingIO(target).write(argument)
    assert target.written == [written]
    assert type(target.written[0]) is str
    if isinstance(argument, Decoding):
        assert argument.args == ("utf-8", "strict")


@pytest.mark.parametrize("argument", [b"a\xffb", bytearray(b"a\xffb"), Raw(b"\xc3")])
def test_write_of_bytes_that_are_not_utf8_raises_and_writes_nothing(argument):
    target = Chunks()
    with pytest.raises(UnicodeDecodeError):
        UnconsumingIO(target).write(argument)
    assert target.written == []


def test_write_of_a_decode_without_utf8_form_is_a_cast_error():
    target = Chunks()
    with raises_native(cast_error("<class 'str'>")):
        UnconsumingIO(target).write(decoding("\ud800"))
    assert target.written == []


WRITE_SIGNATURES = (
    "    1. (self: vantrel.text.quelm.UnconsumingIO, arg0: str) -> None\n"
    "    2. (self: vantrel.text.quelm.UnconsumingIO, arg0: bytes) -> None\n"
)


@pytest.mark.parametrize(
    "call",
    [
        lambda s: s.write(1),
        lambda s: s.write(None),
        lambda s: s.write(),
        lambda s: s.write("\ud800"),
        lambda s: s.write(memoryview(b"x")),
        lambda s: s.write("x", "y"),
        lambda s: s.write(arg0="x"),
    ],
)
def test_write_without_a_matching_overload_lists_both(call):
    target = Chunks()
    with pytest.raises(TypeError) as info:
        call(UnconsumingIO(target))
    assert str(info.value).startswith(
        "write(): incompatible function arguments. The following argument types are supported:\n" + WRITE_SIGNATURES
    )
    assert target.written == []


@pytest.mark.parametrize(
    "call",
    [
        lambda: UnconsumingIO(),
        lambda: UnconsumingIO("a", "b"),
        lambda: UnconsumingIO(source="a"),
        lambda: UnconsumingIO("a").read(1, 2),
        lambda: UnconsumingIO("a").read(n=1),
    ],
)
def test_other_mismatched_arguments_are_type_errors(call):
    with pytest.raises(TypeError, match="incompatible (function|constructor) arguments"):
        call()


def test_arguments_by_keyword():
    assert UnconsumingIO(stream=io.StringIO("kw")).read(size=1) == "k"


def test_a_subclass_behaves_like_the_class():
    class Peeking(UnconsumingIO):
        def peek(self):
            return self.read(1)

    stream = Peeking("xyz")
    assert (stream.peek(), stream.read(), stream.read(size=2)) == ("x", "xyz", "xy")
    stream.extra = 1  # a Python subclass has a dictionary of its own
    assert isinstance(stream, UnconsumingIO)


def test_the_stream_is_owned_once_and_never_closed():
    stream = io.StringIO("data")
    alive = weakref.ref(stream)
    count = sys.getrefcount(stream)
    wrapper = UnconsumingIO(stream)
    assert sys.getrefcount(stream) == count + 1
    wrapper.read()
    wrapper.write("more")
    del wrapper
    gc.collect()
    assert sys.getrefcount(stream) == count
    assert not stream.closed
    del stream
    assert alive() is None


class Holding(io.StringIO):
    """A stream that can hold attributes, its own wrapper among them."""


class MyIO(UnconsumingIO):
    pass


@pytest.mark.parametrize("wrap", [UnconsumingIO, MyIO])
def test_a_stream_that_holds_its_wrapper_is_collected(wrap):
    stream = Holding("x" * 100_000)
    stream.wrapper = wrap(stream)
    assert stream.wrapper.read(1) == "x"
    alive = weakref.ref(stream)
    del stream
    gc.collect()
    assert alive() is None


def test_reads_and_writes_keep_no_reference_to_their_objects():
    chunk = Raw(b"chunk")
    text = "written text é"
    data = b"written bytes"
    counts = [sys.getrefcount(o) for o in (chunk, text, data)]
    stream = UnconsumingIO(Chunks(*[chunk] * 1000))
    for _ in range(1000):
        stream.read(0)
        stream.write(text)
        stream.write(data)
    del stream
    assert [sys.getrefcount(o) for o in (chunk, text, data)] == counts


def test_the_class_is_registered_once_per_interpreter(python):
    code = (
        "import importlib.util, vantrel.text.quelm as q\n"
        "spec = importlib.util.spec_from_file_location('quelm', q.__file__)\n"
        "try:\n"
        "    spec.loader.exec_module(importlib.util.module_from_spec(spec))\n"
        "except ImportError as e:\n"
        "    print(e)\n"
    )
    assert 'type "UnconsumingIO" is already registered' in python(code).stdout


def test_python_code_reading_the_same_object_during_a_read():
    class Reentrant(Chunks):
        def read(self):
            result = super().read()
            if result == "outer":
                wrapper.read(0)  # takes "inner" first
            return result

    class Size:
        def __int__(self):
            for _ in range(20):  # grows the buffer, so any view taken before would dangle
                wrapper.read(0)
            return 15

    wrapper = UnconsumingIO(Reentrant("outer", "inner", *["x" * 4096] * 20))
    assert wrapper.read(0) == ""
    assert wrapper.read(Size()) == "innerouterxxxxx"
    assert len(wrapper.read()) == 10 + 20 * 4096


# --- any sequence of reads, writes and stream results


def held_bytes(result):
    """What a stream result adds to the buffer, or None when it holds no data."""
    if isinstance(result, str):
        for handler in ("strict", "surrogateescape", "surrogatepass"):
            try:
                return result.encode("utf-8", handler)
            except UnicodeEncodeError:
                pass
    if isinstance(result, (bytes, bytearray)):
        return bytes(result)
    return None


CHUNKS = st.one_of(
    ANY_TEXT,
    st.binary(max_size=12),
    st.binary(max_size=12).map(bytearray),
    st.sampled_from([None, 7, ValueError("closed"), "é", "\u4e0a", b"\xff"]),
)
SIZES = st.one_of(st.none(), st.integers(0, 40), st.booleans(), st.sampled_from([-1, 2.0, "3", 2**64 - 1, 2**64]))


def utf8_text(value):
    """A str, or bytes-like data in UTF-8, as text; None where it has no UTF-8 form."""
    try:
        if isinstance(value, str):
            value.encode()
            return value
        return bytes(value).decode()
    except UnicodeError:
        return None


def expected_read(buffer, size):
    """The bytes read(size) answers from `buffer`, or the type of error it raises."""
    if size is None:
        return buffer
    if isinstance(size, float) or not isinstance(size, int) or not 0 <= size < 2**64:
        return Exception
    return buffer[:size]


class UnconsumingModel(RuleBasedStateMachine):
    """Reads, writes and streams in any order against a model of the buffer."""

    @initialize()
    def make(self):
        self.stream = Chunks()
        self.io = UnconsumingIO(self.stream)
        self.buffer = b""
        self.written = []

    @rule(chunks=st.lists(CHUNKS, max_size=3))
    def stream_yields(self, chunks):
        self.stream.results.extend(chunks)

    @rule(size=SIZES)
    def read(self, size):
        pending = self.stream.results[0] if self.stream.results else ""
        try:
            result = self.io.read(size)
        except UnicodeDecodeError:
            result = UnicodeDecodeError
        except ValueError as error:
            assert error is pending  # the stream's own error, unchanged; nothing was taken
            return
        except Exception as error:  # noqa: BLE001  (a native cast error of the result or the size)
            assert str(error).startswith(HEADER + "Unable to cast Python instance of type"), str(error)
            result = Exception
        taken = held_bytes(pending)
        if taken is None:
            assert result is Exception  # the result held no data: the buffer is unchanged
            return
        self.buffer += taken
        expected = expected_read(self.buffer, size)
        if expected is Exception:
            assert result is Exception
            return
        try:
            expected = expected.decode()
        except UnicodeDecodeError:
            expected = UnicodeDecodeError
        assert result == expected

    def check_write(self, value, refusal):
        """Write `value`: the stream gets its text, or, where it has no UTF-8 form, the write
        fails with `refusal` and writes nothing."""
        text = utf8_text(value)
        if text is None:
            with pytest.raises(refusal):
                self.io.write(value)
        else:
            self.io.write(value)
            self.written.append(text)

    @rule(text=ANY_TEXT)
    def write_text(self, text):
        self.check_write(text, TypeError)  # such a str matches neither overload

    @rule(data=st.one_of(st.binary(max_size=12), st.binary(max_size=12).map(bytearray)))
    def write_bytes(self, data):
        self.check_write(data, UnicodeDecodeError)

    @precondition(lambda self: not self.stream.results)
    @rule(size=st.integers(0, 60))
    def read_is_a_prefix_of_read_all(self, size):
        """With nothing more to come, read(n) is the first n bytes of read()."""
        try:
            whole = self.io.read().encode()
        except UnicodeDecodeError:
            return
        assert whole == self.buffer  # everything yielded is still there, in order
        try:
            assert self.io.read(size).encode() == whole[:size]
        except UnicodeDecodeError:
            with pytest.raises(UnicodeDecodeError):
                whole[:size].decode()

    @invariant()
    def writes_reach_the_stream_and_only_it(self):
        assert self.stream.written == self.written


TestUnconsumingIO = UnconsumingModel.TestCase
TestUnconsumingIO.settings = settings(max_examples=150, stateful_step_count=20, deadline=None)
