"""The tour runs and ends with a translated native error; the README shows that same error."""

import re

import pytest

from helpers import HEADER, ROOT, SANITIZED, native_trace

TOUR = ROOT / "examples" / "tour.py"
README_ERROR = re.compile(rf"^```text\nException: ({re.escape(HEADER)}.*?)^```$", re.M | re.S)
# A frame in our sources or in pybind11's headers, whichever build recorded it: the wheel names
# them vantrel-<version>/src/... and pybind11-<version>/include/..., the developer build by
# their absolute paths.
OWN_FRAME = re.compile(rf"(?:vantrel-[^/]+|{re.escape(str(ROOT))})/(src/.+)|.*/include/(pybind11/.+)")


def first_frames(block):
    """The C++ message of a native error's block and its innermost frames, up to the first that is
    neither in our sources nor in pybind11's headers, each as (path below src/ or include/, line)."""
    message = block[len(HEADER) : block.index("\n", len(HEADER))]
    frames = []
    for frame in native_trace(block):
        path, line = frame.rsplit(" : ", 1)
        own = OWN_FRAME.fullmatch(path)
        if not own:
            break
        frames.append((own.group(1) or own.group(2), int(line)))
    return message, frames


def in_our_sources(message, frames):
    return message, [(path, line) for path, line in frames if path.startswith("src/")]


@pytest.mark.linux  # the README shows the Linux wheel's trace
def test_tour_ends_with_the_native_error_that_the_readme_shows(python):
    out = python(TOUR).stdout
    printed = first_frames(out[out.rindex("Exception: " + HEADER) + len("Exception: ") :])
    assert any(path == "src/pc/normal_path.cpp" for path, _ in printed[1]), printed
    shown = README_ERROR.search((ROOT / "README.md").read_text())
    assert shown
    readme = first_frames(shown.group(1))
    if SANITIZED:  # the instrumented build inlines pybind11's calls otherwise than the wheel
        printed, readme = in_our_sources(*printed), in_our_sources(*readme)
    assert readme == printed
