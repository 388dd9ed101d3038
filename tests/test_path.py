"""_Path: normalisation, inputs, text forms and segments; the package's Path class; invariants
that hold for any input, checked on generated ones.  Their live queries: test_path_queries.py."""

import concurrent.futures
import copy
import multiprocessing
import os
import pathlib
import pickle
import subprocess
import sys

import pytest
from hypothesis import given
from hypothesis import strategies as st

from helpers import ANY_TEXT, DRIVE_SEGMENTS, FAST, FsPath, Raising, raises_native, reading_raises, rooted, slashed
from vantrel.pc import Path, _Path


@pytest.fixture
def here(tmp_path, monkeypatch):
    """A working directory holding a folder `docs` and a file `docs/a.txt`."""
    (tmp_path / "docs").mkdir()
    (tmp_path / "docs" / "a.txt").write_text("a")
    monkeypatch.chdir(tmp_path)
    return slashed(tmp_path)


@pytest.mark.parametrize(
    "given, expected",
    [
        ("docs", "/docs/"),
        ("docs//", "/docs/"),
        ("./docs/../docs///", "/docs/"),
        ("docs/a.txt/", "/docs/a.txt"),
        ("missing/", "/missing"),
        ("a/b", "/a/b"),
        ("", "/"),
        # On Linux a backslash is part of a name, never a separator.
        pytest.param("..\\passwd", "/..\\passwd", marks=pytest.mark.linux),
        pytest.param("docs\\a.txt", "/docs\\a.txt", marks=pytest.mark.linux),
        ("d" + "/" * 10_000 + "e", "/d/e"),
    ],
)
def test_normalisation_against_the_working_directory(here, given, expected):
    p = _Path(given)
    assert p.path == here + expected
    assert p.wpath == p.path.replace("/", "\\")
    assert str(p) == repr(p) == p.path == _Path._parse(given)


# A leading pair begins a network path on Windows; folders that Linux has end with "/".
@pytest.mark.parametrize(
    "given, expected",
    [("/", "/"), ("/no//such/", "/no/such"), (b"/no//such", "/no/such"),
     *[pytest.param(*case, marks=pytest.mark.linux) for case in [
         ("//", "/"), ("//server/share", "/server/share"), ("/usr//lib/", "/usr/lib/"), ("///tmp", "/tmp/"),
         (b"/tmp//", "/tmp/")]]],
)
def test_absolute_inputs(given, expected):
    assert _Path(given).path == rooted(expected)


class WithPath:
    """Any object with a `path` attribute, as os.DirEntry and _Path have."""

    def __init__(self, value):
        self.path = value


class PathBeforeAsPosix:
    path = "docs"
    as_posix = None  # never called: `path` comes first


class AsPosix:
    def as_posix(self):
        return "docs/a.txt"


def entry(name):
    """The os.DirEntry of `name` in the working directory."""
    return next(e for e in os.scandir() if e.name == name)


# Each source is made in the test's working directory; the path expected is below it.
SOURCES = {
    "_Path": (lambda: _Path("docs"), "/docs/"),
    "os.DirEntry": (lambda: entry("docs"), "/docs/"),
    "pathlib.Path": (lambda: pathlib.Path("docs/a.txt"), "/docs/a.txt"),
    "pathlib.PurePosixPath": (lambda: pathlib.PurePosixPath("docs"), "/docs/"),
    "path before as_posix": (PathBeforeAsPosix, "/docs/"),
    "as_posix": (AsPosix, "/docs/a.txt"),
    "__fspath__ text": (lambda: FsPath("docs"), "/docs/"),
    "__fspath__ bytes": (lambda: FsPath(b"docs/a.txt"), "/docs/a.txt"),
    "bytearray": (lambda: bytearray(b"docs"), "/docs/"),
    "text": (lambda: "caf\u00e9", "/caf\u00e9"),
    "bytes": (lambda: "caf\u00e9".encode(), "/caf\u00e9"),
    "None": (lambda: None, "/None"),
    "int": (lambda: 42, "/42"),
}


@pytest.mark.parametrize("make, expected", SOURCES.values(), ids=SOURCES)
def test_sources_of_text(here, make, expected):
    assert _Path(make()).path == here + expected


@pytest.mark.parametrize("error", [KeyboardInterrupt(), MemoryError(), ValueError("inner")], ids=repr)
def test_errors_of_the_path_attribute_pass_through(here, error):
    with pytest.raises(type(error)):
        _Path(reading_raises("path", error))


def test_errors_of_the_source_pass_through(here):
    class BadFsPath:
        def __fspath__(self):
            return bytearray(b"x")

    class BadStr:
        def __str__(self):
            raise ValueError("no text")

    with pytest.raises(TypeError, match="bytearray"):
        _Path(BadFsPath())
    with pytest.raises(ValueError, match="no text"):
        _Path(BadStr())


def test_errors_of_an_objects_own_conversion_pass_through(here, monkeypatch, own_error):
    with pytest.raises(type(own_error)) as info:
        _Path("/").seg(Raising(own_error))
    assert info.value is own_error
    monkeypatch.setattr(os.path, "isdir", lambda path: Raising(own_error))
    with pytest.raises(type(own_error)) as info:
        _Path("docs")  # the truth value of what os.path.isdir answered
    assert info.value is own_error


def test_attribute_error_inside_path_means_absent(here):
    class Broken:
        @property
        def path(self):
            raise AttributeError("nope")

        def __str__(self):
            return "docs"

    assert _Path(Broken()).path == here + "/docs/"


@pytest.mark.parametrize("value", [3, 2.5, ["docs"]])
def test_text_of_another_type_is_a_cast_error(value):
    class Odd:
        path = value

    with raises_native("Unable to cast Python instance of type"):
        _Path(Odd())


def test_each_attribute_is_read_once(here):
    reads = []

    class Nested:
        def __init__(self, depth):
            self.depth = depth

        @property
        def path(self):
            reads.append(self.depth)
            return Nested(self.depth - 1) if self.depth else "docs"

    # A `path` that is itself an object is a cast error, but it must be read only once.
    with raises_native("Unable to cast"):
        _Path(Nested(20))
    assert reads == [20]


@pytest.fixture
def legacy(tmp_path):
    """A folder and a file in it, named in bytes that are not UTF-8 (Latin-1, as older systems
    wrote them); returns the folder's name in bytes."""
    folder = os.fsencode(tmp_path) + b"/d\xff"
    os.mkdir(folder)
    with open(folder + b"/caf\xe9.TXT", "wb") as f:
        f.write(b"12345")
    return folder


# The file's name in bytes as each kind of source gives it; text as os.listdir, os.walk and
# os.scandir give it.
NAMINGS = {
    "bytes": lambda file: file,
    "bytearray": bytearray,
    "text": os.fsdecode,
    "pathlib.Path": lambda file: pathlib.Path(os.fsdecode(file)),
    "__fspath__ bytes": FsPath,
    "os.DirEntry": lambda file: next(os.scandir(os.path.dirname(os.fsdecode(file)))),
    "_Path": lambda file: _Path(os.fsdecode(file)),
}


@pytest.mark.linux  # Windows names files in UTF-16
@pytest.mark.parametrize("naming", NAMINGS.values(), ids=NAMINGS)
def test_names_that_are_not_utf8_name_their_files(legacy, naming):
    file = legacy + b"/caf\xe9.TXT"
    text = os.fsdecode(file)
    source = naming(file)
    p = _Path(source)
    assert p.path == text and os.fsencode(p.path) == file
    assert p.wpath == text.replace("/", "\\") and str(p) == repr(p) == _Path._parse(source) == text
    assert p.seg() == "caf\udce9.TXT" and p._pure == pathlib.Path(text)
    assert (p.exists, p.is_file, p.is_dir, p.size, p.name, p.ext) == (True, True, False, 5, "caf\udce9", "txt")


@pytest.mark.linux  # Windows names files in UTF-16
def test_a_folder_not_named_in_utf8(legacy):
    folder = _Path(legacy)
    assert folder.path == os.fsdecode(legacy) + "/"
    assert (folder.is_dir, folder.name, folder.seg()) == (True, "d\udcff", "d\udcff")


@pytest.mark.linux  # Windows names files in UTF-16
def test_a_tree_walk_reaches_every_name(legacy):
    top = os.path.dirname(os.fsdecode(legacy))
    found = [Path(folder).child(name) for folder, dirs, files in os.walk(top) for name in dirs + files]
    assert [(p.exists, os.fsencode(p.seg())) for p in found] == [
        (True, b"d\xff"), (True, b"caf\xe9.TXT")]


@pytest.mark.linux  # on Windows a lone surrogate has a byte form ("surrogatepass")
@pytest.mark.parametrize("form", [str, pathlib.PurePosixPath, FsPath])
@pytest.mark.parametrize("text", ["/tmp/\ud800", "/tmp/\udc7f", "\udfff"])
def test_text_without_a_byte_form_is_refused_as_os_fsencode_refuses_it(text, form):
    with pytest.raises(UnicodeEncodeError) as expected:
        os.fsencode(text)
    with pytest.raises(UnicodeEncodeError) as info:
        _Path(form(text))
    assert str(info.value) == str(expected.value)


# On Windows the drive is segment 0: the others follow it.
@pytest.mark.parametrize(
    "i, expected", [(0, "no"), (1, "such"), (3, "x.txt"), (-1, "x.txt"), (-4, "no")]
)
def test_segments(i, expected):
    p = _Path("/no/such/place/x.txt")
    i += DRIVE_SEGMENTS if i >= 0 else 0
    assert p.seg(i) == p.seg(i=i) == _Path.seg(p, i=i) == expected
    assert p.seg() == "x.txt"


def test_segments_of_a_directory_ignore_the_last_slash(tmp_path):
    p = _Path(tmp_path)
    assert p.path == slashed(tmp_path) + "/"
    assert p.seg() == p.seg(-1) == tmp_path.name


# Counted past the drive, on Windows the first segment.
@pytest.mark.parametrize("path, i", [("/", 0), ("/", -1), ("/no/", 1), ("/no/", -2)])
def test_segment_outside_is_index_error(path, i):
    with pytest.raises(IndexError):
        _Path(path).seg(i + DRIVE_SEGMENTS if i >= 0 else i - DRIVE_SEGMENTS)


# The package's Path class.


def test_path_joins_and_creates(tmp_path):
    top = Path(tmp_path)
    assert isinstance(top, _Path) and top.path == f"{slashed(tmp_path)}/"
    cache = top.child("/__pycache__/")  # a leading "/" stays below, as the locations need
    assert type(cache) is Path and cache.path == f"{slashed(tmp_path)}/__pycache__"
    cache.mkdir()
    cache.mkdir()
    assert (tmp_path / "__pycache__").is_dir()
    assert Path(cache).path == f"{slashed(tmp_path)}/__pycache__/"
    top.child("a/b/c").mkdir()
    assert (tmp_path / "a" / "b" / "c").is_dir()


# As SOURCES, for the package's class.
PATH_SOURCES = {
    "text": (lambda: "docs", "/docs/"),
    "bytes": (lambda: b"docs/a.txt", "/docs/a.txt"),
    "bytearray": (lambda: bytearray(b"docs"), "/docs/"),
    "pathlib.Path": (lambda: pathlib.Path("docs"), "/docs/"),
    "os.DirEntry": (lambda: entry("docs"), "/docs/"),
    "_Path": (lambda: _Path("docs"), "/docs/"),
    "Path": (lambda: Path("docs/a.txt"), "/docs/a.txt"),
    "path in bytes": (lambda: WithPath(b"docs"), "/docs/"),
    "as_posix": (AsPosix, "/docs/a.txt"),
    "__fspath__ bytes": (lambda: FsPath(b"docs/a.txt"), "/docs/a.txt"),
    "empty text": (lambda: "", "/"),  # what the locations hand over for a main script named without a folder
}


@pytest.mark.parametrize("make, expected", PATH_SOURCES.values(), ids=PATH_SOURCES)
def test_path_sources(here, make, expected):
    assert Path(make()).path == here + expected


@pytest.mark.parametrize("source", [None, 42, 2.5, True, object(), ["docs"], {"path": "docs"}])
def test_path_of_what_names_no_path_is_type_error(source):
    # _Path would name a file after its str(): Path(None).mkdir() made a folder "None".
    with pytest.raises(TypeError, match=f"not '{type(source).__name__}'"):
        Path(source)


def test_path_reads_path_or_as_posix_once(here):
    reads = []

    class Counted:
        def __init__(self, name, value):
            self.name, self.value = name, value

        def __getattr__(self, name):
            reads.append(name)
            if name != self.name:
                raise AttributeError(name)
            return self.value

    assert Path(Counted("path", "docs")).path == here + "/docs/"
    assert reads == ["path"]
    reads.clear()
    assert Path(Counted("as_posix", lambda: "docs")).path == here + "/docs/"
    assert reads == ["path", "as_posix"]
    reads.clear()
    with pytest.raises(TypeError):
        Path(Counted("other", "docs"))  # an AttributeError from `path` means it has none
    assert reads == ["path", "as_posix"]


def test_path_source_errors_are_those_of_path(here):
    class Number:
        path = 3

    with pytest.raises(ValueError, match="inner"):
        Path(reading_raises("path", ValueError("inner")))
    with raises_native("Unable to cast Python instance of type <class 'int'>"):
        Path(Number())


def test_path_is_path_like(tmp_path):
    notes = tmp_path / "notes.txt"
    notes.write_text("hello")
    p = Path(notes)
    assert isinstance(p, os.PathLike) and os.fspath(p) == p.path == slashed(notes)
    with open(p) as f:
        assert f.read() == "hello"
    assert os.stat(p).st_size == 5
    assert pathlib.Path(p) == notes
    show = "import sys; print(open(sys.argv[1]).read(), end='')"
    assert subprocess.run([sys.executable, "-c", show, p], capture_output=True, text=True, check=True).stdout == "hello"
    assert os.fspath(Path(tmp_path)) == f"{slashed(tmp_path)}/"


def test_path_equality_and_hash(tmp_path):
    a, b = Path(tmp_path), Path(str(tmp_path) + "//")
    assert a == b and not a != b and hash(a) == hash(b)
    assert a == _Path(tmp_path) and _Path(tmp_path) == a
    assert {a, b} == {a} and {a: 1}[b] == 1
    assert a != a / "x"
    # The text is fixed at construction: made before the folder existed, it has no "/".
    before = a / "d"
    (tmp_path / "d").mkdir()
    assert before != a / "d" and (before.path + "/") == (a / "d").path


@pytest.mark.parametrize("make", [lambda p: p.path, lambda p: p.path[:-1], pathlib.Path, lambda p: None],
                         ids=["its text", "its text without the slash", "pathlib.Path", "None"])
def test_path_is_unequal_to_what_is_not_a_path(tmp_path, make):
    a = Path(tmp_path)
    other = make(a)
    assert a != other and other != a


@pytest.mark.parametrize("text", ["/usr/", "/no/such/file", "/it's \"quoted\"", "/back\\slash"])
def test_path_repr(text):
    p = Path(text)
    assert repr(p) == f"Path({p.path!r})"
    assert eval(repr(p)) == p
    assert str(p) == p.path


def test_path_is_immutable():
    p = Path("/usr")
    with pytest.raises(AttributeError):
        p.path = "/etc"
    with pytest.raises(AttributeError):
        p.extra = 1


@pytest.mark.parametrize(
    "name, expected",
    [
        ("x", "/x"),
        ("a", "/a/"),
        ("a/../a//b/", "/a/b"),
        ("/__pycache__/", "/__pycache__"),
        (b"a", "/a/"),
        (pathlib.PurePosixPath("a/b"), "/a/b"),
        # An absolute path too stays below (on Windows its drive would not).
        pytest.param(Path("/a"), "/a/", marks=pytest.mark.linux),
    ],
)
def test_slash_is_child(tmp_path, name, expected):
    top = Path(tmp_path)
    (tmp_path / "a").mkdir()
    assert (top / name).path == top.child(name).path == slashed(tmp_path) + expected


def test_slashes_chain(tmp_path):
    top = Path(tmp_path)
    assert top / "a" / "b" == top / "a/b"


@pytest.mark.parametrize("name", [None, 42, bytearray(b"a"), ["a"]])
def test_slash_refuses_what_names_no_path(name):
    with pytest.raises(TypeError, match="unsupported operand type"):
        Path("/") / name
    with pytest.raises(TypeError, match="expected str, bytes or os.PathLike"):
        Path("/").child(name)


@pytest.mark.parametrize(
    "text, parent",
    [
        ("/", "/"),
        ("/no", "/"),
        ("/no/such/file.txt", "/no/such"),
        pytest.param("/usr/lib/", "/usr/", marks=pytest.mark.linux),  # folders that Linux has
        pytest.param("/a\\b/c", "/a\\b", marks=pytest.mark.linux),  # a backslash is part of the name
    ],
)
def test_parent(text, parent):
    p = Path(text).parent
    assert type(p) is Path and p.path == rooted(parent)


def test_walking_up_the_parents_ends_at_the_root(tmp_path):
    p, seen = Path(tmp_path), []
    while p.parent != p:
        seen.append(p)
        p = p.parent
        assert len(seen) < 100, seen
    assert p.parent is p and os.path.dirname(p.path.rstrip("/")) in (p.path.rstrip("/"), "")


class Mine(Path):
    pass


# What makes another Path from one.
DERIVED = {
    "/": lambda p: p / "x",
    "child": lambda p: p.child("x"),
    "parent": lambda p: p.parent,
    "copy": copy.copy,
    "pickle": lambda p: pickle.loads(pickle.dumps(p)),
}


@pytest.mark.parametrize("derive", DERIVED.values(), ids=DERIVED)
def test_subclass_keeps_its_type(tmp_path, derive):
    assert type(derive(Mine(tmp_path))) is Mine


def test_subclass_repr_names_the_subclass(tmp_path):
    p = Mine(tmp_path)
    assert repr(p) == f"Mine({p.path!r})"


@pytest.mark.linux  # Windows removes no folder that a test still holds
@pytest.mark.parametrize("copier", [copy.copy, copy.deepcopy, lambda p: copy.deepcopy([p])[0]],
                         ids=["copy", "deepcopy", "deepcopy of a list"])
def test_copies_keep_type_and_text(tmp_path, copier):
    gone = tmp_path / "gone"
    gone.mkdir()
    p = Path(gone)
    gone.rmdir()
    copied = copier(p)
    assert type(copied) is Path and copied.path == f"{gone}/"


@pytest.mark.parametrize("make", [Path, lambda folder: Path(folder / "missing"), lambda folder: Path("/")],
                         ids=["a folder", "a missing file", "the root"])
@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_pickle_keeps_type_and_text(tmp_path, protocol, make):
    p = make(tmp_path)
    back = pickle.loads(pickle.dumps(p, protocol))
    assert type(back) is Path and back.path == p.path


def test_unpickling_reads_the_file_system_again(tmp_path):
    (tmp_path / "folder").mkdir()
    data = pickle.dumps([Path(tmp_path / "folder"), Path(tmp_path / "later")])
    (tmp_path / "folder").rmdir()
    (tmp_path / "later").mkdir()
    # Rebuilt from its text, a path's trailing "/" says what is a directory now.
    assert [p.path for p in pickle.loads(data)] == [f"{slashed(tmp_path)}/folder", f"{slashed(tmp_path)}/later/"]


@pytest.mark.linux  # a spawned worker does not start under Wine
def test_paths_go_to_a_worker_process(tmp_path):
    paths = [Path(tmp_path), Path(tmp_path) / "x"]
    context = multiprocessing.get_context("spawn")  # a fresh interpreter, which must import the class
    with concurrent.futures.ProcessPoolExecutor(1, mp_context=context) as pool:
        assert list(pool.map(repr, paths)) == [repr(p) for p in paths]
        assert list(pool.map(copy.copy, paths)) == paths


# --- any input


@pytest.fixture(scope="module")
def tree(tmp_path_factory):
    """A small tree to name: directories a, a/b, c and the files f and a/g."""
    root = tmp_path_factory.mktemp("tree")
    (root / "a" / "b").mkdir(parents=True)
    (root / "c").mkdir()
    (root / "f").write_text("file")
    (root / "a" / "g").write_text("file")
    return str(root)


# Relative texts built from the tree's names and the pieces that normalisation must handle.
PIECES = st.sampled_from(["a", "b", "c", "f", "g", "x", ".", "..", "/", "//", "\\", "é", " ", "\x00", "a.TXT",
                          "\udcff"])  # a name byte that is not UTF-8, as os.listdir gives it
RELATIVE = st.lists(PIECES, max_size=8).map("".join)


def forms(text):
    """The same path as every kind of input that names it."""
    raw = os.fsencode(text)
    return [text, raw, bytearray(raw), FsPath(text), FsPath(raw), WithPath(text), pathlib.PurePosixPath(text)]


def documented_failure(error):
    """The one error _Path may raise for an input of the kinds generated here: text that has no
    byte form (a lone surrogate outside the escapes) is refused as os.fsencode refuses it."""
    return isinstance(error, UnicodeEncodeError)


def check_path(p):
    text = p.path
    assert text.startswith("/") and "//" not in text
    assert text.endswith("/") == os.path.isdir(text)
    assert p.wpath == text.replace("/", "\\")
    assert str(p) == repr(p) == text
    assert _Path(text).path == text == _Path(os.fsencode(text)).path
    parts = [part for part in text.split("/") if part]
    assert [p.seg(i) for i in range(len(parts))] == parts
    if parts:
        assert p.seg(-1) == parts[-1]
    with pytest.raises(IndexError):
        p.seg(len(parts))


@pytest.mark.linux  # POSIX invariants: Windows drops trailing dots and spaces, refuses bytes not UTF-8
@FAST
@given(relative=RELATIVE)
def test_every_form_of_one_path_normalises_alike(tree, relative):
    made = [_Path(form) for form in forms(tree + "/" + relative)]
    for p in made:
        check_path(p)
    assert len({p.path for p in made}) == 1
    assert _Path._parse(os.fsencode(relative)) == _Path(relative).path


@pytest.mark.linux  # POSIX invariants: Windows drops trailing dots and spaces, refuses bytes not UTF-8
@FAST
@given(source=st.one_of(ANY_TEXT, st.binary(max_size=30), ANY_TEXT.map(FsPath), st.binary(max_size=30).map(FsPath),
                        ANY_TEXT.map(pathlib.PurePosixPath), st.integers(), st.floats(), st.none()))
def test_any_input_is_a_normal_path_or_a_documented_error(source):
    try:
        p = _Path(source)
    except Exception as error:  # noqa: BLE001  (the point is which errors arrive)
        assert documented_failure(error), repr(error)
        return
    check_path(p)
    assert _Path(p).path == p.path


@pytest.mark.linux  # POSIX invariants: Windows drops trailing dots and spaces, refuses bytes not UTF-8
@FAST
@given(relative=RELATIVE)
def test_the_package_path_is_the_value_of_its_text(tree, relative):
    text = tree + "/" + relative
    made = [Path(form) for form in forms(text)]
    p = made[0]
    assert all(q == p for q in made) and len(set(made)) == 1
    assert p == _Path(text) and p.path == os.fspath(p)
    assert Path(tree) / relative == Path(tree).child(os.fsencode(relative)) == p
    assert eval(repr(p)) == pickle.loads(pickle.dumps(p)) == p
    if p.path == "/":
        assert p.parent == p
    else:
        assert p.parent / p.seg() == p


@pytest.mark.linux  # Linux file names differ by case
def test_paths_that_differ_in_case_differ():
    assert Path("/tmp/Docs") != Path("/tmp/docs") and len({Path("/tmp/Docs"), Path("/tmp/docs")}) == 2


def test_a_path_and_a_subclass_instance_of_one_text_are_one_value(tmp_path):
    class Sub(Path):
        pass

    plain, sub = Path(tmp_path), Sub(tmp_path)
    assert plain == sub and sub == plain and hash(plain) == hash(sub)
    assert len({plain, sub}) == 1 and {plain: 1}[sub] == 1
