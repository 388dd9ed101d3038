"""What the tests share: where things are, a fresh interpreter, the shape of native errors,
stand-in objects and the settings of generated inputs."""

import contextlib
import datetime
import importlib
import os
import pathlib
import re
import subprocess
import sys

import pytest
from hypothesis import HealthCheck, settings
from hypothesis import strategies as st

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The sanitizer run builds its own, instrumented probes elsewhere.
PROBES = pathlib.Path(os.environ.get("VANTREL_PROBES") or ROOT / "build" / "probes")
# Set by the sanitizer run, for the few checks that cannot hold under it.
SANITIZED = bool(os.environ.get("VANTREL_SANITIZED"))
# Under Wine, with the official Windows interpreter (make windows-test).
WINDOWS = sys.platform == "win32"


def from_timestamp(stamp, zone):
    """datetime.fromtimestamp as Linux gives it: where Windows' C runtime refuses the moment,
    the moment counted from the epoch in UTC, put into the zone."""
    try:
        return datetime.datetime.fromtimestamp(stamp, tz=zone)
    except OSError as refused:
        try:
            counted = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=stamp)
            return zone.fromutc(counted.replace(tzinfo=zone))
        except OverflowError:  # nor can datetime hold it: the platform's refusal stands
            raise refused from None


def rooted(text):
    """Path text that starts at "/", as _Path writes it: on Windows, on the working directory's
    drive."""
    return os.path.splitdrive(os.getcwd())[0] + text if WINDOWS else text


# The segments before a path's first name: the drive, on Windows.
DRIVE_SEGMENTS = 1 if WINDOWS else 0


def slashed(path):
    """The text of a native path as _Path writes it: on Windows its backslashes become "/"."""
    return os.fspath(path).replace(os.sep, "/")


def run_python(program, *args, cwd=None, check=True, env=None, preload=None):
    """Run `program` (the text of a program, or a pathlib.Path naming its file) in a fresh
    interpreter of this venv and return the finished process.  `env` adds to (or overrides)
    this process's environment; `preload` is a library to add to LD_PRELOAD, after whatever is
    preloaded already (the sanitizer's runtime must stay first)."""
    env = {**os.environ, **(env or {})}
    if preload:
        env["LD_PRELOAD"] = ":".join(filter(None, [os.environ.get("LD_PRELOAD"), str(preload)]))
    start = [str(program)] if isinstance(program, pathlib.Path) else ["-c", program]
    result = subprocess.run([sys.executable, *start, *args], cwd=cwd, capture_output=True, text=True, env=env)
    if check and result.returncode != 0:
        raise AssertionError(f"subprocess failed ({result.returncode}):\n{result.stderr}")
    return result


def error_of(call, *args, expected=BaseException):
    """The error that `call(*args)` raises, which must be an `expected`."""
    try:
        call(*args)
    except expected as error:
        return error
    raise AssertionError(f"{call} raised no {expected.__name__}")


HEADER = "\n--- C++ Native Stack Trace ---"
FRAME = re.compile(r"\n  (.+ : \d+)")


def native_trace(error):
    """The frame lines ("<file> : <line>") of a native stack trace block, innermost first."""
    text = str(error)
    assert text.startswith(HEADER), text
    return FRAME.findall(text[text.index("\n", len(HEADER)) :])


def library(name):
    """The file of the test probes' shared library `name`."""
    return PROBES / (f"lib{name}.dll" if WINDOWS else f"lib{name}.so")


def source_name(source):
    """A source file of this checkout as traces name it: on Windows, where the probes are built
    with the sdist's folder names, vantrel-<version>\\tests\\..."""
    if WINDOWS:
        import vantrel

        return f"vantrel-{vantrel.__version__}\\" + str(source.relative_to(ROOT))
    return str(source)


def throw_site(name, source=ROOT / "tests" / "probes" / "probe.cpp"):
    """The frame line of a probe source's line marked "throw site: <name>" (or "<name>" alone)."""
    for number, text in enumerate(source.read_text().splitlines(), 1):
        if text.endswith((f"// throw site: {name}", f"// {name}")):
            return f"{source_name(source)} : {number}"
    raise LookupError(name)


@contextlib.contextmanager
def raises_native(message):
    """Expect a native C++ error: a plain Exception whose block carries `message`."""
    with pytest.raises(Exception) as info:
        yield info
    assert type(info.value) is Exception, repr(info.value)
    assert str(info.value).startswith(HEADER), str(info.value)
    assert message in str(info.value)


# One native error per module, each raised through a bound call of that module (`m`).
TRIGGERS = {
    "vantrel.pc._pc": "m._Path(type('Odd', (), {'path': 3})())",
    "vantrel.time._time": "m.TimeStamp(0, 'UTC') == 10**400",
    "vantrel.text.quelm": "m.UnconsumingIO('abc').read(-1)",
}


def trigger(module):
    """Raise the native error that TRIGGERS names for `module`."""
    exec(TRIGGERS[module], {"m": importlib.import_module(module)})


class Raising:
    """An object whose own conversions all raise `error`: to a number (__float__, __index__,
    __int__), to a truth value (__bool__) and to a buffer (__buffer__)."""

    def __init__(self, error):
        self.error = error

    def _raise(self, *args):
        raise self.error

    __float__ = __index__ = __int__ = __bool__ = __buffer__ = _raise


def reading_raises(name, error):
    """An object whose attribute `name` raises `error` when it is read."""

    def read(self):
        raise error

    return type("ReadingRaises", (), {name: property(read)})()


# Numbers that offer one conversion each.
class IndexOnly:
    def __index__(self):
        return 7


class IntOnly:
    def __int__(self):
        return 7


class FloatOnly:
    def __float__(self):
        return 2.5


class MyFloat(float):
    pass


class FsPath:
    """An os.PathLike that only knows __fspath__."""

    def __init__(self, value):
        self.value = value

    def __fspath__(self):
        return self.value


# Generated inputs: few, varied examples, since many of them call into the interpreter's os.path
# and the file system.
FAST = settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])
# Any code point, lone surrogates included (they have no UTF-8 form).
ANY_TEXT = st.text(st.characters(exclude_categories=()), max_size=30)
