"""loc and _loc: the temporary, script and cache locations, made by the package's Path class."""

import os
import pathlib
import sys
import tempfile
import types

import pytest

from helpers import raises_native, reading_raises, slashed
from vantrel.pc import Path, loc
from vantrel.pc._pc import _loc

PATH_MODULE = sys.modules["vantrel.pc.Path"]


@pytest.fixture
def made(monkeypatch):
    """Stand in for the package's Path class; return the log of what the locations did with it."""
    log = []

    class Stub:
        def __init__(self, text):
            self.text = text
            log.append(("Path", text, self))

        def child(self, name):
            kid = object.__new__(Stub)
            kid.text = f"{self.text}+{name}"
            log.append(("child", name, kid))
            return kid

        def mkdir(self):
            log.append(("mkdir", self.text, self))
            return "ignored"

    monkeypatch.setattr(PATH_MODULE, "Path", Stub)
    return log


@pytest.fixture
def main(monkeypatch):
    """Install a stand-in for __main__ with the given __file__ (or none)."""
    def install(*file):
        module = types.ModuleType("__main__")
        if file:
            module.__file__ = file[0]
        monkeypatch.setitem(sys.modules, "__main__", module)

    return install


def test_temp_is_the_interpreters_temporary_directory(tmp_path, monkeypatch):
    assert type(loc.temp) is Path
    assert loc.temp.path == _loc().temp.path == slashed(os.path.join(tempfile.gettempdir(), ""))
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    assert loc.temp.path == f"{slashed(tmp_path)}/"


@pytest.mark.linux  # "E:/__temp__/" is relative on Linux alone
def test_temp_ignores_a_drive_folder_in_the_working_directory(tmp_path, monkeypatch):
    # On Linux "E:/__temp__/" is relative: whoever creates it where a program runs must not get its files.
    monkeypatch.chdir(tmp_path)
    (tmp_path / "E:" / "__temp__").mkdir(parents=True)
    assert loc.temp.path == os.path.join(tempfile.gettempdir(), "")


@pytest.mark.linux  # Windows asks the class for E:/__temp__/ first: test_windows.py
@pytest.mark.parametrize("value, text", [("/some/where", "/some/where"), (b"/b", "b'/b'")])
def test_temp_hands_gettempdirs_text_to_the_class(made, monkeypatch, value, text):
    monkeypatch.setattr(tempfile, "gettempdir", lambda: value)
    result = loc.temp
    assert [entry[:2] for entry in made] == [("Path", text)]
    assert result is made[0][2]  # unchanged, not wrapped


def test_temp_takes_gettempdir_before_the_class(monkeypatch):
    monkeypatch.setitem(sys.modules, "vantrel.pc.Path", None)
    monkeypatch.delattr(tempfile, "gettempdir")
    with pytest.raises(AttributeError, match="gettempdir"):
        loc.temp


@pytest.mark.parametrize(
    "file, directory",
    [
        ("/srv/tool/run.py", "/srv/tool"),
        ("/srv/tool//run.py", "/srv/tool"),
        ("/srv/tool/", "/srv/tool"),
        ("/run.py", "/"),
        ("rel/dir/run.py", "rel/dir"),
        ("run.py", ""),  # a bare name has an empty parent
        ("/srv/a\\b/run.py", "/srv/a\\b"),
        (b"/srv/t\xc3\xa9/run.py", "/srv/t\u00e9"),
        pytest.param(b"/srv/\xff/run.py", "/srv/\udcff", marks=pytest.mark.linux),  # not UTF-8: as os.fsdecode gives it
        ("/srv/\udcff/run.py", "/srv/\udcff"),  # as sys.argv holds such a name
    ],
)
def test_script_is_the_parent_of_main_file(made, main, file, directory):
    main(file)
    result = loc.script
    assert [entry[:2] for entry in made] == [("Path", directory)]
    assert result is made[0][2]


def test_script_without_main_file_is_the_working_directory(made, main, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    main()
    loc.script
    assert [entry[:2] for entry in made] == [("Path", str(tmp_path))]


@pytest.mark.linux  # Windows names files in UTF-16
def test_script_in_a_working_directory_named_in_bytes_that_are_not_utf8(made, main, tmp_path, monkeypatch):
    folder = os.fsencode(tmp_path) + b"/\xff"
    os.mkdir(folder)
    monkeypatch.chdir(folder)
    main()
    loc.script
    assert [entry[:2] for entry in made] == [("Path", os.fsdecode(folder))]


def test_script_of_a_main_whose_file_raises(made, monkeypatch, tmp_path):
    monkeypatch.chdir(tmp_path)
    monkeypatch.setitem(sys.modules, "__main__", reading_raises("__file__", AttributeError("absent")))
    loc.script  # only AttributeError means "no __file__"
    assert [entry[:2] for entry in made] == [("Path", str(tmp_path))]
    monkeypatch.setitem(sys.modules, "__main__", reading_raises("__file__", ValueError("broken")))
    with pytest.raises(ValueError, match="broken"):
        loc.script


@pytest.mark.parametrize("file", [None, 3])
def test_script_of_a_main_file_that_is_no_text(main, file):
    main(file)
    with raises_native("Unable to cast Python instance of type"):
        loc.script


@pytest.mark.linux  # on Windows a lone surrogate has one (UTF-8 with "surrogatepass")
def test_script_of_a_main_file_without_a_byte_form(main):
    main("/srv/\ud800/run.py")
    with pytest.raises(UnicodeEncodeError):
        loc.script


@pytest.mark.linux  # Windows removes no working directory
def test_script_in_a_working_directory_that_is_gone(main, monkeypatch, tmp_path):
    main()
    gone = tmp_path / "gone"
    gone.mkdir()
    monkeypatch.chdir(gone)
    gone.rmdir()
    with raises_native("current_path()"):
        loc.script


def test_script_without_a_main_module(monkeypatch):
    monkeypatch.delitem(sys.modules, "__main__")
    with pytest.raises(KeyError, match="__main__"):
        loc.script


def test_cache_is_script_child_made_on_every_read(made, main):
    main("/srv/tool/run.py")
    first = loc.cache
    second = _loc().cache
    # The folder is made first, then named: the path then holds it as a directory.
    assert [entry[:2] for entry in made] == [
        ("Path", "/srv/tool"),
        ("child", "/__pycache__/"),
        ("mkdir", "/srv/tool+/__pycache__/"),
        ("child", "/__pycache__/"),
    ] * 2
    assert first is made[3][2] and second is made[7][2]


def test_cache_with_the_package_class(main, tmp_path):
    main(str(tmp_path / "run.py"))
    cache = loc.cache
    assert type(cache) is Path
    assert cache.path == f"{slashed(tmp_path)}/__pycache__/"
    assert (tmp_path / "__pycache__").is_dir()
    assert loc.cache == cache


def test_cache_reads_alike_from_the_first_read_on(python, tmp_path):
    out = python("from vantrel.pc import loc; first = loc.cache; print(first == loc.cache, first.path[-1])", cwd=tmp_path)
    assert out.stdout.split() == ["True", "/"]


def test_the_class_is_resolved_afresh_on_every_read(monkeypatch):
    assert type(loc.script) is Path

    class Other(Path):
        pass

    monkeypatch.setattr(PATH_MODULE, "Path", Other)
    assert type(loc.script) is Other


@pytest.mark.parametrize("name", ["temp", "script", "cache"])
def test_errors_of_the_class_pass_unchanged(name, monkeypatch):
    monkeypatch.setitem(sys.modules, "vantrel.pc.Path", None)
    with pytest.raises(ModuleNotFoundError, match="vantrel.pc.Path"):
        getattr(loc, name)
    monkeypatch.setitem(sys.modules, "vantrel.pc.Path", types.ModuleType("vantrel.pc.Path"))
    with pytest.raises(AttributeError, match="Path"):
        getattr(loc, name)


def test_cache_errors_pass_unchanged(monkeypatch):
    class NoChild:
        def __init__(self, text):
            pass

    class ReadOnly(NoChild):
        def child(self, name):
            return self

        def mkdir(self):
            raise PermissionError("read-only")

    monkeypatch.setattr(PATH_MODULE, "Path", NoChild)
    with pytest.raises(AttributeError, match="child"):
        loc.cache
    monkeypatch.setattr(PATH_MODULE, "Path", ReadOnly)
    with pytest.raises(PermissionError, match="read-only"):
        loc.cache


def test_script_and_cache_of_a_program(python, tmp_path):
    tool = tmp_path / "tool"
    tool.mkdir()
    (tool / "run.py").write_text(
        "import os\n"
        "from vantrel.pc import Path, loc\n"
        "print(type(loc.script) is Path, loc.script.path)\n"
        "print(loc.cache.path, os.path.isdir(loc.cache.path))\n"
    )
    # Started from elsewhere, so that the script's folder is not the working directory.
    result = python(pathlib.Path("tool/run.py"), cwd=tmp_path)
    # The first cache is made from the text before mkdir, when the folder was not yet there.
    assert result.stdout.splitlines() == [f"True {slashed(tool)}/", f"{slashed(tool)}/__pycache__/ True"]


def test_script_of_dash_c_is_the_working_directory(python, tmp_path):
    result = python("from vantrel.pc import loc; print(loc.script.path, loc.cache.path)", cwd=tmp_path)
    assert result.stdout == f"{slashed(tmp_path)}/ {slashed(tmp_path)}/__pycache__/\n"
    assert (tmp_path / "__pycache__").is_dir()
