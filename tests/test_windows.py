"""What Windows alone has: drive roots, backslash separators, network paths, loc.temp's
E:/__temp__/, and native errors traced from each module's own line table, on any thread, with
no walk for throws that no frame of ours catches.
Run under Wine by `make windows-test`, whose prefix maps E: to a folder of the build's own."""

import os
import pathlib
import shutil
import sys
import tempfile
import threading

import pytest

from helpers import PROBES, ROOT, TRIGGERS, error_of, native_trace, slashed, trigger
from vantrel.pc import Path, _Path, loc

pytestmark = pytest.mark.windows

DRIVE_TEMP = pathlib.Path("E:/__temp__")


@pytest.fixture
def docs():
    """The folder C:\\Users\\me\\docs, made in the Wine prefix."""
    folder = pathlib.Path(r"C:\Users\me\docs")
    folder.mkdir(parents=True, exist_ok=True)
    return folder


@pytest.mark.parametrize(
    "given, expected",
    [
        ("C:\\Users\\me\\\\docs\\", "C:/Users/me/docs/"),  # backslashes, one doubled, a trailing one
        ("C:/Users//me/docs", "C:/Users/me/docs/"),
        ("C:\\Users/me\\docs/..\\docs", "C:/Users/me/docs/"),
        ("C:/x/missing/", "C:/x/missing"),  # nothing there: no trailing "/"
        ("c:/", "c:/"),
        ("C:\\", "C:/"),
        ("\\\\server\\share\\f.txt", "//server/share/f.txt"),  # a network path keeps its leading pair
        ("//server//share/f.txt", "//server/share/f.txt"),
        ("\\\\?\\C:\\x\\\\y.txt", "//?/C:/x/y.txt"),  # and so does a device path
    ],
)
def test_drive_and_network_paths(docs, given, expected):
    p = _Path(given)
    assert p.path == str(p) == repr(p) == _Path._parse(given) == expected
    assert p.wpath == expected.replace("/", "\\")


def test_relative_paths_are_made_absolute_on_the_working_directorys_drive(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    assert _Path("a\\b").path == _Path("a/b").path == f"{slashed(tmp_path)}/a/b"
    assert _Path("\\rooted").path == f"{slashed(tmp_path)[:2]}/rooted"


@pytest.mark.parametrize(
    "given, segments",
    [
        ("C:\\Users\\me\\docs\\", ["C:", "Users", "me", "docs"]),
        ("C:/", ["C:"]),
        ("\\\\server\\share\\f.txt", ["server", "share", "f.txt"]),
    ],
)
def test_segments_begin_with_the_drive(docs, given, segments):
    p = _Path(given)
    assert [p.seg(i) for i in range(len(segments))] == segments
    assert p.seg() == segments[-1]
    with pytest.raises(IndexError):
        p.seg(len(segments))


@pytest.mark.parametrize(
    "given, expected",
    [
        ("C:\\Users\\me\\docs\\", (True, False, True, None, "docs", "")),
        ("C:/", (True, False, True, None, "", "")),
        ("C:/x/REPORT.PDF", (False, False, False, None, "", "pdf")),
        ("C:/x/notes.TXT:stream", (False, False, False, None, "", "txt")),  # a stream's ":" ends the name
    ],
)
def test_queries_on_drive_paths(docs, given, expected):
    p = _Path(given)
    assert (p.exists, p.is_file, p.is_dir, p.size, p.name, p.ext) == expected


def test_a_file_on_a_drive(tmp_path):
    (tmp_path / "Report.Final.TXT").write_text("hello")
    p = _Path(str(tmp_path).replace("\\", "/") + "//Report.Final.TXT")
    assert (p.exists, p.is_file, p.size, p.name, p.ext) == (True, True, 5, "Report.Final", "txt")
    assert type(p._pure) is pathlib.WindowsPath and p._pure == tmp_path / "Report.Final.TXT"
    assert Path(p) == Path(os.fspath(tmp_path / "Report.Final.TXT"))


def test_names_outside_ascii_name_their_files(tmp_path):
    name = "r\u00e9sum\u00e9 \u4e0a \U0001f600.txt"
    (tmp_path / name).write_text("abc")
    p = _Path(tmp_path / name)
    assert p.path.endswith("/" + name) and (p.size, p.name) == (3, name[:-4])


@pytest.fixture
def drive_temp():
    """E:/__temp__, absent at the start and removed at the end."""
    assert os.path.isdir("E:/"), "the test prefix maps no drive E:"
    shutil.rmtree(DRIVE_TEMP, ignore_errors=True)
    yield DRIVE_TEMP
    shutil.rmtree(DRIVE_TEMP, ignore_errors=True)


def test_temp_is_the_drive_folder_when_it_exists(drive_temp):
    assert loc.temp.path == slashed(os.path.join(tempfile.gettempdir(), ""))
    drive_temp.mkdir()
    assert type(loc.temp) is Path and loc.temp.path == "E:/__temp__/"
    drive_temp.rmdir()
    assert loc.temp.path == slashed(os.path.join(tempfile.gettempdir(), ""))


@pytest.mark.parametrize("exists, made", [(True, ["E:/__temp__/"]), (False, ["E:/__temp__/", "C:/else"])])
def test_temp_asks_the_class_for_the_drive_folder_first(monkeypatch, exists, made):
    texts = []

    class Stub:
        def __init__(self, text):
            texts.append(text)
            self.exists = exists

    monkeypatch.setattr(tempfile, "gettempdir", lambda: "C:/else")
    monkeypatch.setattr(sys.modules["vantrel.pc.Path"], "Path", Stub)
    assert type(loc.temp) is Stub and texts == made


SOURCES = {
    "vantrel.pc._pc": "src/pc/normal_path.cpp",
    "vantrel.time._time": "src/time/time_stamp.cpp",
    "vantrel.text.quelm": "src/text/unconsuming_io.cpp",  # inlined into pybind11's call of it
}


def own_frames(module):
    """The frame lines of the module's native error, in forward slashes."""
    return [frame.replace("\\", "/") for frame in native_trace(error_of(trigger, module, expected=Exception))]


@pytest.mark.parametrize("module", TRIGGERS)
def test_native_errors_name_our_sources_from_the_code_that_threw(module):
    frames = own_frames(module)
    # pybind11's cast threw: the capture, the unwinder and the throw routine leave no frame.
    assert "/pybind11/cast.h : " in frames[0], frames
    assert any(f"/{SOURCES[module]} : " in frame for frame in frames), frames
    assert all(int(frame.rsplit(" : ", 1)[1]) > 0 for frame in frames)
    # Other modules' lines come from PDBs alone: Wine's own DLLs, built with DWARF, give none.
    assert all("/src/" in frame or "/pybind11/" in frame for frame in frames), frames
    assert own_frames(module) == frames  # the second error, with its lines already read


@pytest.mark.parametrize("root", ["C:/", "c:\\", "//server/share/", "//?/C:/", "//./C:/"])
def test_a_root_is_its_own_parent(root):
    p = Path(root)
    assert p.parent is p


@pytest.mark.parametrize("text", [
    "\\\\?\\C:\\", "\\\\?\\C:\\windows", "\\\\?\\C:\\windows\\win.ini", "\\\\?\\C:\\missing",
    "\\\\.\\C:\\", "\\\\.\\C:\\windows\\win.ini", "C:\\", "C:/windows", "C:/windows/win.ini", "NUL", "COM1", "nul.txt",
])
def test_queries_answer_as_os_path_does(text):
    p = _Path(text)
    assert (p.exists, p.is_file, p.is_dir) == (os.path.exists(text), os.path.isfile(text), os.path.isdir(text))
    assert p.size == (os.path.getsize(text) if os.path.isfile(text) else None)


def test_paths_compare_and_hash_without_regard_to_case():
    upper, lower = Path("C:/Windows"), Path("c:/windows")
    assert upper == lower and hash(upper) == hash(lower) and len({upper, lower}) == 1
    assert Path("C:/Windows/A.txt") != Path("C:/Windows/B.txt")


def test_frames_name_the_sources_as_the_package_names_them():
    import vantrel

    frames = [frame for module in TRIGGERS for frame in native_trace(error_of(trigger, module, expected=Exception))]
    ours = [frame for frame in frames if "\\src\\" in frame]
    assert ours and all(frame.startswith(f"vantrel-{vantrel.__version__}\\src\\") for frame in ours), ours
    assert any(frame.startswith("pybind11-3.") and "\\include\\pybind11\\" in frame for frame in frames), frames


# Errors of two modules, the first after another library opened the debug-help library's
# session on the process's handle, the second after it closed it.
ANOTHER_SESSION = r"""
import ctypes, importlib, sys
sys.path.insert(0, sys.argv[1])
from helpers import TRIGGERS, error_of, native_trace, trigger
dbghelp, process = ctypes.WinDLL("dbghelp"), ctypes.WinDLL("kernel32").GetCurrentProcess()
first, second = list(TRIGGERS)[:2]
importlib.import_module(first)
assert dbghelp.SymInitializeW(ctypes.c_void_p(process), None, False)
print(len(native_trace(error_of(trigger, first, expected=Exception))))
assert dbghelp.SymCleanup(ctypes.c_void_p(process))
print(len(native_trace(error_of(trigger, second, expected=Exception))))
"""


def test_another_librarys_debug_help_session_takes_no_line_from_us(python):
    counts = python(ANOTHER_SESSION, str(ROOT / "tests")).stdout.split()
    assert len(counts) == 2 and all(int(count) > 0 for count in counts), counts


# The package in a folder whose name no ANSI code page holds.
FROM_FOLDER = r"""
import sys
sys.path.insert(0, sys.argv[1])
sys.path.insert(1, sys.argv[2])
import vantrel
from helpers import TRIGGERS, error_of, native_trace, trigger
assert vantrel.__file__.startswith(sys.argv[1]), vantrel.__file__
print(*(len(native_trace(error_of(trigger, module, expected=Exception))) for module in TRIGGERS))
"""


def test_package_in_a_folder_outside_the_ansi_code_page_gives_lines(python, tmp_path):
    import vantrel

    folder = tmp_path / "日本 \N{SNAKE}"
    package = pathlib.Path(vantrel.__file__).parent
    for file in package.rglob("*.py*"):  # by hand: Wine lacks the CopyFile2 of shutil's copies
        (folder / "vantrel" / file.relative_to(package)).parent.mkdir(parents=True, exist_ok=True)
        (folder / "vantrel" / file.relative_to(package)).write_bytes(file.read_bytes())
    counts = python(FROM_FOLDER, str(folder), str(ROOT / "tests"), env={"PYTHONUTF8": "1"}).stdout.split()
    assert len(counts) == 3 and all(int(count) > 0 for count in counts), counts


def test_threads_each_get_their_own_traces():
    # Below the bound call, a thread's frames are its own: the frames of our sources are compared.
    def ours(module):
        return [frame for frame in own_frames(module) if "/src/" in frame]

    expected = {module: ours(module) for module in TRIGGERS}
    failures = []

    def raise_many(module):
        for _ in range(30):
            got = ours(module)
            if got != expected[module]:
                failures.append((module, got))

    threads = [threading.Thread(target=raise_many, args=(module,)) for module in TRIGGERS for _ in range(3)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures


# Fresh, so that no step is counted before the modules are pointed at: prints the steps counted
# after a plain pybind11 module's throws caught in its own C++, then after ours caught in ours,
# then after a translated error of each of our modules.
COUNT_STEPS = r"""
import ctypes, importlib, sys
sys.path[:0] = [sys.argv[1], sys.argv[3]]
import vantrel.pc, vantrel.time, vantrel.text, _probe, _foreign
from helpers import TRIGGERS, trigger
counter = ctypes.CDLL(sys.argv[2])
handle = ctypes.WinDLL("kernel32").GetModuleHandleW
handle.restype = ctypes.c_void_p
for module in [*map(importlib.import_module, TRIGGERS), _probe]:
    assert counter.count_steps_of(ctypes.c_void_p(handle(module.__file__))), module
_foreign.time_throws(100, 10)
print(counter.counted_steps())
_probe.time_throws(100, 10)
print(counter.counted_steps())
for module in TRIGGERS:
    before = counter.counted_steps()
    try:
        trigger(module)
    except Exception:
        pass
    print(counter.counted_steps() > before)
"""


def test_throws_that_no_frame_of_ours_catches_are_never_walked(python):
    counter = PROBES / "libcount_walks.dll"
    out = python(COUNT_STEPS, str(PROBES), str(counter), str(ROOT / "tests")).stdout.split()
    assert out[0] == "0", out
    assert int(out[1]) >= 100 * 10, out  # each throw of ours walked, some ten frames each
    assert out[2:] == ["True"] * 3, out
