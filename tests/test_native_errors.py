"""Native errors reach Python as Exception carrying the C++ stack captured at their throw."""

import re
import socket

import pytest

import _foreign
import _probe
import _probe_nodebug
from helpers import HEADER, PROBES, ROOT, SANITIZED, TRIGGERS, error_of, library, native_trace, throw_site, trigger

def test_block_format_and_type():
    error = error_of(_probe.throw_runtime_error, "boom")
    assert type(error) is Exception
    text = str(error)
    assert text.startswith(HEADER + "boom\n\n  ")
    assert re.fullmatch(re.escape(HEADER) + r"boom\n(\n  [^\n]+ : \d+)+", text)
    assert native_trace(error)[0] == throw_site("runtime_error")


@pytest.mark.parametrize("narrower", [RuntimeError, ValueError])
def test_narrower_handlers_do_not_catch_it(narrower):
    with pytest.raises(Exception) as info:
        try:
            _probe.throw_runtime_error("boom")
        except narrower:
            pytest.fail("caught as " + narrower.__name__)
    assert type(info.value) is Exception


def test_value_outside_std_exception():
    text = str(error_of(_probe.throw_unknown))
    assert text.startswith(HEADER + "Unknown Exception Type\n\n  ")
    assert native_trace(text)[0] == throw_site("unknown")


def test_every_frame_of_the_throwing_code_innermost_first():
    trace = native_trace(error_of(_probe.recurse_then_throw, 6, "deep"))
    assert trace[7] != throw_site("recursion")
    assert trace[:7] == [throw_site("runtime_error"), throw_site("deepest")] + [throw_site("recursion")] * 5
    assert not any("errors/" in line for line in trace)


# Deeper than the room a thread's walks start with, then deeper than the room they grew to.
@pytest.mark.parametrize("depth", [300, 1200])
def test_a_stack_deeper_than_the_walk_had_room_for_keeps_every_frame(depth):
    trace = native_trace(error_of(_probe.recurse_then_throw, depth, "deep"))
    assert trace[:depth + 1] == [throw_site("runtime_error"), throw_site("deepest")] + [throw_site("recursion")] * (depth - 1)
    assert trace[depth + 1] != throw_site("recursion")


@pytest.mark.parametrize(("name", "source"), [
    ("vantrel.text.quelm", "src/text/unconsuming_io.cpp"),  # UnconsumingIO::read, inlined into pybind11's call
    ("vantrel.time._time", "src/time/time_stamp"),  # the comparison's operand conversion
])
def test_bound_code_that_the_compiler_inlined_has_its_lines(name, source):
    trace = native_trace(error_of(trigger, name))
    assert any(source in frame.replace("\\", "/") for frame in trace), trace


def test_python_errors_pass_unchanged_and_leave_no_trace_behind():
    def callback():
        raise KeyError("from Python")

    error = error_of(_probe.call, callback)
    assert type(error) is KeyError and error.args == ("from Python",)
    assert native_trace(error_of(_probe.throw_unknown))[0] == throw_site("unknown")


def test_natively_caught_throw_does_not_leak_into_the_next_error():
    _probe.throw_and_catch()
    assert native_trace(error_of(_probe.throw_unknown))[0] == throw_site("unknown")


@pytest.mark.parametrize("call", [_probe.rethrow, _probe.rethrow_exception_ptr])
def test_rethrow_keeps_the_first_throw_site(call):
    error = error_of(call, "again")
    assert str(error).startswith(HEADER + "again\n")
    assert native_trace(error)[0] == throw_site("runtime_error")


@pytest.mark.linux  # on Windows every DLL carries its own C++ runtime: the library's rethrow is the static one's case
def test_rethrow_of_an_exception_caught_outside_our_module_is_traced_from_the_rethrow():
    # The natively caught throw before it leaves a record for an object of the same type,
    # likely at the same address: the rethrown exception must not inherit it.
    _probe.throw_and_catch()
    error = error_of(_probe.rethrow_from_library, "theirs")
    assert str(error).startswith(HEADER + "theirs\n")
    assert native_trace(error)[0] == throw_site("rethrow site", ROOT / "tests" / "probes" / "rethrower.cpp")


@pytest.mark.linux  # on Windows every DLL carries its own C++ runtime: the library's rethrow is the static one's case
def test_rethrow_exception_by_the_library_that_caught_it_is_traced_from_there():
    error = error_of(_probe.rethrow_exception_from_library, "theirs")
    assert str(error).startswith(HEADER + "theirs\n")
    assert native_trace(error)[0] == throw_site("rethrow_exception site", ROOT / "tests" / "probes" / "rethrower.cpp")


def test_rethrow_never_takes_the_trace_of_an_earlier_exception_at_its_address():
    try:
        _probe.rethrow_at_a_swallowed_address("made")
    except Exception as error:
        assert str(error).startswith(HEADER + "made\n")
        assert native_trace(error)[0] == throw_site("made rethrow")
    else:
        pytest.skip("the allocator gave the new exception another address")


def test_nested_exception_becomes_the_cause_with_its_own_trace():
    error = error_of(_probe.throw_nested, "outer")
    assert str(error).startswith(HEADER + "outer\n")
    assert throw_site("nested") in native_trace(error)
    cause = error.__cause__
    assert type(cause) is Exception and str(cause).startswith(HEADER + "inner outer\n")
    assert native_trace(cause)[:2] == [throw_site("runtime_error"), throw_site("nested inner")]


def test_kept_exceptions_give_up_their_records_without_taking_another_trace():
    # Each of these records 60 frames; kept all, they would hold megabytes and slow every throw.
    try:
        _probe.keep_thrown(20_000, 60)
        assert native_trace(error_of(_probe.throw_unknown))[0] == throw_site("unknown")
        # The first one's record gave way long ago: it is traced from where it is rethrown.
        assert native_trace(error_of(_probe.rethrow_first_kept))[0] == throw_site("kept rethrow")
    finally:
        _probe.release_kept()


def test_kept_exception_rethrown_twice_is_traced_from_its_rethrow_the_second_time():
    try:
        _probe.keep_thrown(1, 3)
        first = native_trace(error_of(_probe.rethrow_first_kept))
        # The first translation took the record of its throw; the second rethrow records anew.
        second = native_trace(error_of(_probe.rethrow_first_kept))
        assert "throw_rounds.h" in first[0]
        assert second[0] == throw_site("kept rethrow")
    finally:
        _probe.release_kept()


@pytest.mark.linux  # glibc's mallinfo2
def test_kept_exceptions_hold_no_more_than_a_bounded_number_of_records(python):
    code = (
        "import ctypes, sys; sys.path.insert(0, sys.argv[1])\n"
        "import _probe\n"
        "class Info(ctypes.Structure): _fields_ = [(n, ctypes.c_size_t) for n in 'arena ordblks smblks hblks hblkhd usmblks fsmblks uordblks fordblks keepcost'.split()]\n"
        "mallinfo2 = ctypes.CDLL(None).mallinfo2; mallinfo2.restype = Info\n"
        "_probe.keep_thrown(100, 60); _probe.release_kept()\n"
        "before = mallinfo2().uordblks\n"
        "_probe.keep_thrown(20000, 60)\n"
        "print((mallinfo2().uordblks - before) // 20000)\n"
    )
    # An exception kept costs its own few hundred bytes; a record of 60 frames would add 480.
    assert int(python(code, str(PROBES)).stdout) < 400


@pytest.mark.linux  # a preloaded __cxa_throw
def test_a_forwarding_cxa_throw_never_shows_in_the_trace(python):
    code = (
        "import sys; sys.path.insert(0, sys.argv[1])\n"
        "import _probe\n"
        "try: _probe.throw_runtime_error('forwarded')\n"
        "except Exception as e: print(str(e).split('\\n')[3])\n"
    )
    out = python(code, str(PROBES), preload=PROBES / "libforward_throw.so").stdout
    assert out.strip() == throw_site("runtime_error")


@pytest.mark.linux  # a preloaded interposer of the C++ runtime
@pytest.mark.skipif(SANITIZED, reason="the sanitizer's run preloads libstdc++ ahead of the interposer")
def test_capture_stays_off_when_the_runtime_lays_exceptions_out_otherwise(python):
    code = (
        "import sys; sys.path.insert(0, sys.argv[1])\n"
        "import _probe, vantrel.text.quelm as m\n"
        "for call in (lambda: _probe.throw_runtime_error('odd'), lambda: m.UnconsumingIO('abc').read(-1)):\n"
        "    try: call()\n"
        "    except Exception as e: print(type(e).__name__, str(e).startswith(sys.argv[2]), str(e).count('\\n  '))\n"
    )
    out = python(code, str(PROBES), HEADER, preload=PROBES / "libodd_exception_header.so").stdout
    # Translated as ever, without frame lines.
    assert out.splitlines() == ["Exception True 0"] * 2


def test_error_translated_while_another_unwinds_keeps_both_traces():
    inner = []

    def during_unwinding():
        try:
            _probe.throw_unknown()
        except Exception as error:
            inner.append(str(error))

    outer = error_of(_probe.throw_while_unwinding_calls, during_unwinding, "outer")
    assert native_trace(inner[0])[0] == throw_site("unknown")
    assert str(outer).startswith(HEADER + "outer\n")
    assert native_trace(outer)[:2] == [throw_site("runtime_error"), throw_site("outer")]


def test_thirty_errors_in_flight_at_once_each_keep_their_own_trace():
    errors = []

    def nest(level):
        def during_unwinding():
            if level > 1:
                nest(level - 1)

        try:
            _probe.throw_while_unwinding_calls(during_unwinding, f"level {level}")
        except Exception as error:
            errors.append((level, error))

    nest(30)
    assert [level for level, _ in errors] == list(range(1, 31))
    for level, error in errors:
        assert str(error).startswith(HEADER + f"level {level}\n")
        assert native_trace(error)[:2] == [throw_site("runtime_error"), throw_site("outer")]


def test_exception_carried_from_a_native_thread_is_traced_from_its_rethrow():
    _probe.throw_and_catch()
    error = error_of(_probe.throw_on_worker, "worker")
    assert str(error).startswith(HEADER + "worker\n")
    assert native_trace(error)[0] == throw_site("worker rethrow")


def test_static_runtime_library_never_gets_another_exceptions_trace():
    # Its throw does not pass through the shared runtime's throw routine, so the walk cannot
    # tell where its own frames begin: it arrives without frame lines.
    _probe.throw_and_catch()
    error = error_of(_probe.throw_from_static_runtime, str(library("static_thrower")), "static")
    assert str(error) == HEADER + "static\n"


@pytest.mark.linux  # walks counted through a preloaded _Unwind_Backtrace; test_windows.py counts Windows' steps
def test_throws_that_no_frame_of_ours_catches_are_never_walked(python):
    code = (
        "import ctypes, sys; sys.path.insert(0, sys.argv[1])\n"
        "import vantrel.pc, vantrel.time, vantrel.text, _probe, _foreign\n"
        "walks = ctypes.CDLL(None).counted_walks\n"
        "before = walks()\n"
        "_foreign.time_throws(100, 10)\n"
        "for call in (_foreign.throw_runtime_error, _foreign.throw_index_error):\n"
        "    try: call('x') if call is _foreign.throw_runtime_error else call()\n"
        "    except Exception: pass\n"
        "list(_foreign.values())\n"
        "foreign = walks() - before\n"
        "_probe.throw_and_catch()\n"
        "print(foreign, walks() - before)\n"
    )
    out = python(code, str(PROBES), preload=PROBES / "libcount_walks.so").stdout
    assert out.split() == ["0", "1"]


@pytest.mark.parametrize("trigger", ["_probe.throw_at_thread_exit()", "_probe.throw_at_process_exit()"])
def test_throw_and_catch_after_the_threads_capture_state_is_gone(python, trigger):
    code = f"import sys; sys.path.insert(0, sys.argv[1])\nimport _probe\n_probe.throw_and_catch()\n{trigger}\n"
    result = python(code, str(PROBES), check=False)
    assert (result.returncode, result.stderr) == (0, "")


def test_message_that_is_not_utf8_arrives_escaped():
    error = error_of(_probe.throw_bytes, b"bad \xff\xfe text")
    assert type(error) is Exception
    assert str(error).startswith(HEADER + "bad \\xff\\xfe text\n")


def test_argument_mismatch_is_pybind11_type_error_without_block():
    error = error_of(_probe.throw_runtime_error, 1)
    assert type(error) is TypeError
    assert HEADER not in str(error)


def test_probe_without_line_information_leaves_no_line_of_its_own():
    text = str(error_of(_probe_nodebug.throw_runtime_error, "bare"))
    assert text.startswith(HEADER + "bare\n")
    assert "probe.cpp" not in text
    # The instrumented link may keep the copy of pybind11's dispatcher from binding/ and errors/,
    # which has lines.
    assert SANITIZED or "pybind11" not in text


def test_foreign_pybind11_module_keeps_its_own_translation():
    import vantrel.pc  # noqa: F401  (any of ours)

    assert list(_foreign.values()) == [1, 2, 3]
    assert type(error_of(_foreign.throw_index_error)) is IndexError
    error = error_of(_foreign.throw_runtime_error, "theirs")
    assert type(error) is RuntimeError and str(error) == "theirs"
    assert type(error_of(_foreign.throw_foreign_error)) is _foreign.ForeignError


def test_line_lookup_never_asks_a_debuginfod_server(python):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen()
    server.settimeout(0.5)
    url = "http://127.0.0.1:%d" % server.getsockname()[1]
    code = (
        "import os, sys; sys.path.insert(0, sys.argv[1]); os.environ['DEBUGINFOD_URLS'] = sys.argv[2]\n"
        "import _probe\n"
        "try: _probe.throw_runtime_error('x')\n"
        "except Exception as e: print(str(e).count(' : '))\n"
    )
    out = python(code, str(PROBES), url, env={"DEBUGINFOD_URLS": url}).stdout
    assert int(out) > 0
    with pytest.raises(TimeoutError):
        server.accept()
    server.close()


@pytest.mark.parametrize("order", [
    list(TRIGGERS), list(TRIGGERS)[::-1], ["_probe", *TRIGGERS], [*TRIGGERS, "_probe"],
], ids=["in order", "reversed", "probe first", "probe last"])
def test_every_module_reports_whichever_was_imported_last(python, order):
    code = (
        "import importlib, itertools, sys\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "order = sys.argv[2].split(',')\n"
        "for name in order: importlib.import_module(name)\n"
        "for name, trigger in zip(sys.argv[3].split(','), sys.argv[4:]):\n"
        "    m = sys.modules[name]\n"
        "    try: eval(trigger)\n"
        "    except BaseException as e:\n"
        "        ok = type(e) is Exception and str(e).startswith('\\n--- C++ Native Stack Trace ---Unable to cast')\n"
        "        print(name, ok, str(e).count(' : ') > 0)\n"
    )
    modules = [n for n in order if n in TRIGGERS]
    out = python(code, str(PROBES), ",".join(order), ",".join(modules), *[TRIGGERS[n] for n in modules]).stdout
    assert out.splitlines() == [f"{n} True True" for n in modules]
