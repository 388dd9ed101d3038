"""Type stubs of the extension modules: pybind11-stubgen's output plus the fixes and the
docstrings below.

    python tools/stubs.py write   regenerate the committed stubs in src/vantrel/
    python tools/stubs.py check   regenerate into a temporary folder, fail on any difference

Both run the generator on the installed modules, so build first.  Each fix replaces every
occurrence of its text and must find at least one: when the generator or a signature changes,
the fix fails loudly and someone reviews the stub again.
"""

from __future__ import annotations

import difflib
import pathlib
import re
import subprocess
import sys
import tempfile
import textwrap

ROOT = pathlib.Path(__file__).resolve().parent.parent
MODULES = ["vantrel.pc._pc", "vantrel.text.quelm", "vantrel.time._time"]

# (module, generated text, fixed text, why)
FIXES = [
    ("vantrel.pc._pc", "import typing\n", "import typing\nfrom vantrel.pc.Path import Path\n",
     "the locations return the package's Python Path, which the module registers only as a type hint"
     " whose __module__ (.Path) the generator cannot resolve"),
    ("vantrel.text.quelm", "def write(self, arg0: str, /)", "def write(self, arg0: str | bytearray, /)",
     "the str overload also takes a bytearray as UTF-8 text"),
    ("vantrel.time._time", "def start(self) -> Stopwatch:", "def start(self) -> typing.Self:",
     "start returns the object it was called on, a Timeout too"),
    ("vantrel.time._time", "def stop(self) -> Stopwatch:", "def stop(self) -> typing.Self:",
     "so does stop"),
    ("vantrel.time._time", "-> typing.Any:", "-> str:",
     "stamp returns what datetime.strftime returns, a str"),
    ("vantrel.time._time", "def __eq__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, /) -> bool:",
     "def __eq__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, /) -> bool:  # type: ignore[override]",
     "a stopwatch compares only with numbers (anything else raises TypeError), narrower than object's"),
    ("vantrel.time._time", "def __eq__(self, arg0: TimeStamp | float, /) -> bool:",
     "def __eq__(self, arg0: object, /) -> bool:",
     "a time stamp's == takes any object: what stands for no moment is unequal (NotImplemented)"),
    ("vantrel.time._time", "__hash__: typing.ClassVar[None] = None",
     "__hash__: typing.ClassVar[None] = None  # type: ignore[assignment]",
     "the classes that define __eq__ are unhashable, which object's __hash__ type cannot say"),
]
# What editors show: a short docstring for every class, constructor, public method and property,
# by module and qualified name (the modules' own __doc__ stays pybind11's).  Each stub must name
# exactly these: a member without one, or one that no longer exists, fails the generation.
_FIELD = "The {} in the moment's zone."
_FRACTION = "The sub-second part in {}, from the microseconds alone."
DOCS = {
    "vantrel.pc._pc": {
        "_Path": "One file-system path, normalised once when made: absolute, runs of \"/\" collapsed, "
                 "\".\" and \"..\" resolved, one trailing \"/\" if it named a directory then. "
                 "Its queries ask the file system on every read, links followed.",
        "_Path.__init__": "Takes text (str, bytes, bytearray), an os.PathLike, or an object whose `path` "
                          "attribute or `as_posix()` gives its text, else its str(). Text with no byte form "
                          "raises UnicodeEncodeError; what the object's own attributes raise passes through.",
        "_Path.seg": "Segment `i` of `path` split at \"/\", counted as Python counts (-1, the default, is "
                     "the last); the trailing \"/\" is ignored. IndexError outside.",
        "_Path.exists": "Whether anything is at the path now.",
        "_Path.ext": "The last component's extension without its dot, ASCII letters lower-cased; \"\" if "
                     "none. From the text alone.",
        "_Path.is_dir": "Whether the path is a directory: True at once when `path` ends with \"/\", else "
                        "asked now.",
        "_Path.is_file": "Whether a regular file is at the path now.",
        "_Path.name": "A regular file's stem or a directory's own name (\"\" for a root); \"\" for "
                      "anything else.",
        "_Path.path": "The normalised text: forward slashes, one trailing \"/\" for a directory found "
                      "when the path was made.",
        "_Path.size": "A regular file's size in bytes, else None. Raises the native error \"file_size\" "
                      "if the file goes between its kind test and its size query.",
        "_Path.wpath": "`path` with every \"/\" written as a backslash.",
        "_loc": "Well-known locations, each read afresh and given as the package's Path (`loc` is the "
                "instance).",
        "_loc.__init__": "The locations; the package's own instance is `loc`.",
        "_loc.cache": "The main script's __pycache__ folder, made with its parents if missing.",
        "_loc.script": "The main script's folder, or the working directory when there is no script "
                       "(python -c). KeyError when there is no __main__ module.",
        "_loc.temp": "The interpreter's temporary directory (tempfile.gettempdir()); on Windows "
                     "E:/__temp__/ first, when it exists.",
    },
    "vantrel.text.quelm": {
        "UnconsumingIO": "A stream wrapper whose reads do not consume: each read takes what the stream "
                         "yields now into a buffer and returns the buffer from its start.",
        "UnconsumingIO.__init__": "Wraps `stream`, an object with read() and write(); a str is wrapped "
                                  "in an io.StringIO first.",
        "UnconsumingIO.read": "The buffer from its start, after taking in what the stream yields now: "
                              "all of it, or its first `size` UTF-8 bytes. UnicodeDecodeError when `size` "
                              "ends inside a character; a size that is not a count is a native error.",
        "UnconsumingIO.write": "Writes str, or bytes decoded strictly as UTF-8 (UnicodeDecodeError "
                               "otherwise), straight to the stream.",
    },
    "vantrel.time._time": {
        "Stopwatch": "Seconds on the monotonic clock; also a number (float, int, comparisons with "
                     "numbers). Unhashable.",
        "Stopwatch.__init__": "A stopwatch not started yet: `elapsed` is -1.0.",
        "Stopwatch.start": "Starts from zero, running or not; returns the stopwatch itself.",
        "Stopwatch.stop": "Stops, keeping the seconds elapsed; returns the stopwatch itself.",
        "Stopwatch.elapsed": "Seconds since the start, fixed once stopped; -1.0 before the first start.",
        "Stopwatch.running": "Whether it is started and not stopped.",
        "Timeout": "A stopwatch with a limit in whole seconds, started when made.",
        "Timeout.__init__": "Starts at once, with a limit of `timeout` whole seconds.",
        "Timeout.check": "None while time remains; raises TimeoutError once the limit is reached.",
        "Timeout.timed_out": "Whether the limit is reached.",
        "TimeStamp": "One moment, in seconds since the Unix epoch, broken into calendar fields in a "
                     "named zone by datetime and pytz. Compares with time stamps, ints and floats as "
                     "seconds; anything else is no moment. Unhashable.",
        "TimeStamp.__init__": "The moment `stamp` in the zone `tz`, a pytz zone name. An unknown zone "
                              "raises pytz.UnknownTimeZoneError; a moment datetime cannot hold (NaN, "
                              "infinities, years outside 1 to 9999) raises datetime's error.",
        "TimeStamp.stamp": "The moment formatted by datetime.strftime with `format`.",
        "TimeStamp.ISO": "The moment in ISO 8601 with its zone's offset, as datetime.isoformat() "
                         "gives it.",
        "TimeStamp.unix": "The moment as given: seconds since the Unix epoch.",
        **{f"TimeStamp.{name}": _FIELD.format(name)
           for name in ("year", "month", "day", "hour", "minute", "second", "microsecond")},
        **{f"TimeStamp.{name}": _FRACTION.format(f"{name}s")
           for name in ("decisecond", "centisecond", "millisecond")},
    },
}
CLASS = re.compile(r"^class (\w+)")
MEMBER = re.compile(r"^    def (\w+)\(")
BODY = "        ..."


def docstring(text: str, indent: str) -> str:
    lines = textwrap.wrap(f'"""{text}"""', width=100 - len(indent))
    return "\n".join(indent + line for line in lines)


def documented(module: str, text: str) -> str:
    """The stub with DOCS's docstring as the body of each class and member it names."""
    docs = DOCS[module]
    named: set[str] = set()
    lines = text.splitlines()
    out: list[str] = []
    owner = ""
    i = 0
    while i < len(lines):
        line = lines[i]
        out.append(line)
        i += 1
        if found := CLASS.match(line):
            owner = found.group(1)
            if owner not in docs:
                sys.exit(f"{module}: class {owner} has no docstring in tools/stubs.py")
            named.add(owner)
            out.append(docstring(docs[owner], "    "))
            continue
        found = MEMBER.match(line)
        if not found or (found.group(1).startswith("_") and found.group(1) != "__init__"):
            continue
        name = f"{owner}.{found.group(1)}"
        if name not in docs:
            sys.exit(f"{module}: {name} has no docstring in tools/stubs.py")
        named.add(name)
        # The generated body: "...", or pybind11's own docstring.
        if lines[i].strip().startswith('"""'):
            end = i if lines[i].strip().count('"""') == 2 else next(
                j for j in range(i + 1, len(lines)) if lines[j].strip() == '"""')
            i = end + 1
        elif lines[i] == BODY:
            i += 1
        out.append(docstring(docs[name], "        "))
    if stale := set(docs) - named:
        sys.exit(f"{module}: tools/stubs.py documents what the stub no longer has: {sorted(stale)}")
    return "\n".join(out) + "\n"


# The type hint class behind that Path: the generator reports its name as invalid.
IGNORED_IDENTIFIERS = "^$"
# pybind11 names the arguments it was given no name for arg0, arg1...: they are positional only.
UNNAMED_LAST_ARGUMENT = re.compile(r"(\barg\d+: [^,()]+)\)")


def generate(out: pathlib.Path) -> dict[str, str]:
    """The fixed stub text of each module, keyed by its path below src/."""
    subprocess.run([sys.executable, "-m", "pybind11_stubgen", "--exit-code", "-o", str(out),
                    "--ignore-invalid-identifiers", IGNORED_IDENTIFIERS, *MODULES],
                   check=True, cwd=out, stdout=subprocess.DEVNULL)
    stubs = {}
    for module in MODULES:
        relative = module.replace(".", "/") + ".pyi"
        text = UNNAMED_LAST_ARGUMENT.sub(r"\1, /)", (out / relative).read_text())
        for target, old, new, _why in FIXES:
            if target == module:
                if old not in text:
                    sys.exit(f"{module}: the fix for {old!r} no longer applies; review the stub")
                text = text.replace(old, new)
        stubs[relative] = documented(module, text)
    return stubs


def main(mode: str) -> int:
    with tempfile.TemporaryDirectory() as out:
        stubs = generate(pathlib.Path(out))
    stale = 0
    for relative, text in stubs.items():
        committed = ROOT / "src" / relative
        if mode == "write":
            committed.write_text(text)
            continue
        old = committed.read_text() if committed.exists() else ""
        if old != text:
            stale += 1
            sys.stdout.writelines(difflib.unified_diff(old.splitlines(True), text.splitlines(True),
                                                       f"committed {relative}", f"generated {relative}"))
    if stale:
        print(f"{stale} stub(s) differ from the built modules: run `make stubs` and review", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    if sys.argv[1:] not in (["write"], ["check"]):
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
