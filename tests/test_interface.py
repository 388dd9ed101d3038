"""The Python interface of every module, pinned in one table: the names each module and package
holds, each class's members in registration order with their kinds and signatures, and how
instances take attributes."""

import importlib

import pytest

from vantrel.pc import _pc
from vantrel.pc.Path import Path as PackagePath
from vantrel.text import quelm
from vantrel.time import _time

PC, TIME, TEXT = "vantrel.pc._pc", "vantrel.time._time", "vantrel.text.quelm"
PATH, LOC = f"{PC}._Path", f"{PC}._loc"
WATCH, LIMIT, STAMP = f"{TIME}.Stopwatch", f"{TIME}.Timeout", f"{TIME}.TimeStamp"
STREAM = f"{TEXT}.UnconsumingIO"
INT_IN = "typing.SupportsInt | typing.SupportsIndex"
FLOAT_IN = "typing.SupportsFloat | typing.SupportsIndex"
SEG_DOC = "seg(self, i: int = -1) -> str\n--\n\nReturns segment of path split by '/'\n(Ignores last slash)"

# Each module's names, in registration order, and what its package exports.
MODULES = {
    PC: ["Path", "_Path", "_loc", "loc"],
    TIME: ["Stopwatch", "Timeout", "TimeStamp"],
    TEXT: ["UnconsumingIO"],
}
PACKAGES = {
    "vantrel.pc": {"Path": PackagePath, "_Path": _pc._Path, "loc": _pc.loc},
    "vantrel.time": {"Stopwatch": _time.Stopwatch, "Timeout": _time.Timeout, "TimeStamp": _time.TimeStamp},
    "vantrel.text": {"UnconsumingIO": quelm.UnconsumingIO},
}

# What pybind11 puts into every class it registers, right after the class's __init__.
ADDED_BY_PYBIND11 = ["__doc__", "__module__", "_pybind11_conduit_v1_"]
METHOD, PROPERTY, STATIC, NONE = "instancemethod", "property", "staticmethod", "NoneType"


def method(owner, name, params="", returns="None"):
    return name, METHOD, f"{name}(self: {owner}{', ' if params else ''}{params}) -> {returns}"


def comparisons(owner, operand, *names):
    return [method(owner, name, f"arg0: {operand}", "bool") for name in names]


def getters(owner, self_name, **returns):
    """Properties, in the order given, whose getters return the given types."""
    return [(name, PROPERTY, f"({self_name}: {owner}) -> {kind}") for name, kind in returns.items()]


# Each class's members in registration order: (name, kind, docstring without its last newline);
# the docstring of a property is its getter's, and a member of kind NONE is None.
MEMBERS = {
    _pc._Path: [
        method(PATH, "__init__", "arg0: object"),
        ("_parse", STATIC, "_parse(arg0: object) -> str"),
        ("seg", METHOD, f"seg(self: {PATH}, i: {INT_IN} = -1) -> str\n\n{SEG_DOC}"),
        method(PATH, "__str__", returns="str"),
        method(PATH, "__repr__", returns="str"),
        *getters(PATH, "arg0", path="str", wpath="str", _pure="pathlib.Path", ext="str", size="int | None",
                 name="str", exists="bool", is_file="bool", is_dir="bool"),
    ],
    _pc._loc: [
        method(LOC, "__init__"),
        *getters(LOC, "arg0", temp="Path", script="Path", cache="Path"),
    ],
    _time.Stopwatch: [
        method(WATCH, "__init__"),
        method(WATCH, "start", returns=WATCH),
        method(WATCH, "stop", returns=WATCH),
        method(WATCH, "__int__", returns="int"),
        method(WATCH, "__float__", returns="float"),
        *comparisons(WATCH, FLOAT_IN, "__gt__", "__ge__", "__lt__", "__le__", "__eq__"),
        ("__hash__", NONE, None),
        *getters(WATCH, "arg0", elapsed="float"),
        *getters(WATCH, "self", running="bool"),
    ],
    _time.Timeout: [
        method(LIMIT, "__init__", f"timeout: {INT_IN}"),
        *getters(LIMIT, "arg0", timed_out="bool"),
        method(LIMIT, "check"),
    ],
    _time.TimeStamp: [
        method(STAMP, "__init__", f"stamp: {FLOAT_IN}, tz: str = 'America/New_York'"),
        method(STAMP, "stamp", "format: str = '%Y-%m-%d %H:%M:%S'", "object"),
        *getters(STAMP, "self", year="int", month="int", day="int", hour="int", minute="int", second="int",
                 decisecond="int", centisecond="int", millisecond="int", microsecond="int", unix="float",
                 ISO="str"),
        method(STAMP, "__float__", returns="float"),
        method(STAMP, "__int__", returns="int"),
        method(STAMP, "__repr__", returns="str"),
        *comparisons(STAMP, f"{STAMP} | float", "__eq__"),
        ("__hash__", NONE, None),
        *comparisons(STAMP, f"{STAMP} | float", "__lt__", "__gt__"),
    ],
    quelm.UnconsumingIO: [
        method(STREAM, "__init__", "stream: object"),
        ("write", METHOD, "write(*args, **kwargs)\nOverloaded function.\n\n"
                          f"1. write(self: {STREAM}, arg0: str) -> None\n\n"
                          f"2. write(self: {STREAM}, arg0: bytes) -> None"),
        method(STREAM, "read", "size: object = None", "str"),
    ],
}

# An instance of each class, for what only an instance shows.
INSTANCES = {
    _pc._Path: lambda: _pc._Path("/"),
    _pc._loc: lambda: _pc.loc,
    _time.Stopwatch: _time.Stopwatch,
    _time.Timeout: lambda: _time.Timeout(1),
    _time.TimeStamp: lambda: _time.TimeStamp(10),
    quelm.UnconsumingIO: lambda: quelm.UnconsumingIO("a"),
}


def by_name(classes):
    return [pytest.param(cls, id=cls.__name__) for cls in classes]


def member_rows(kinds):
    return [pytest.param(cls, name, kind, doc, id=f"{cls.__name__}.{name}")
            for cls, rows in MEMBERS.items() for name, kind, doc in rows if kind in kinds]


@pytest.mark.parametrize("name", MODULES)
def test_module_names_in_registration_order(name):
    module = importlib.import_module(name)
    assert [k for k in vars(module) if not k.startswith("__")] == MODULES[name]
    assert module.__doc__ is None


@pytest.mark.parametrize("name", PACKAGES)
def test_package_exports(name):
    assert sorted(importlib.import_module(name).__all__) == sorted(PACKAGES[name])


@pytest.mark.parametrize("name, export", [(name, export) for name in PACKAGES for export in PACKAGES[name]])
def test_package_exports_the_modules_objects(name, export):
    assert getattr(importlib.import_module(name), export) is PACKAGES[name][export]


def test_version_is_the_installed_distributions():
    import importlib.metadata

    import vantrel

    assert vantrel.__version__ == importlib.metadata.version("vantrel")


def test_importing_every_module_loads_nothing_they_do_not_use(python):
    # A command-line tool pays for every module imported at its start.  os is there already,
    # imported by site (which the embeddable Windows interpreter runs without).
    added = python("import os, sys\nbefore = set(sys.modules)\nimport vantrel.pc, vantrel.time, vantrel.text\n"
                   "print(*set(sys.modules) - before)").stdout.split()
    assert {name for name in added if name.partition(".")[0] != "vantrel"} <= {"__future__", "types"}


def test_loc_is_an_instance_of_its_own_class():
    assert type(_pc.loc) is _pc._loc
    assert type(_pc._loc()) is _pc._loc and _pc._loc() is not _pc.loc


@pytest.mark.parametrize("cls", by_name(MEMBERS))
def test_classes_are_named_in_their_module(cls):
    module = cls.__module__
    assert module in MODULES and vars(importlib.import_module(module))[cls.__name__] is cls
    assert cls.__qualname__ == cls.__name__ and cls.__doc__ is None


# One base for all but Timeout, which has Stopwatch's.
PYBIND11_OBJECT = _pc._Path.__bases__[0]


def test_the_common_base_is_pybind11s():
    assert PYBIND11_OBJECT.__module__ == "pybind11_builtins"


@pytest.mark.parametrize("cls", by_name([_pc.Path, *MEMBERS]))
def test_bases(cls):
    assert cls.__bases__ == ((_time.Stopwatch,) if cls is _time.Timeout else (PYBIND11_OBJECT,))


@pytest.mark.parametrize("cls", by_name(MEMBERS))
def test_members_in_registration_order(cls):
    names = [name for name, _, _ in MEMBERS[cls]]
    assert list(vars(cls)) == names[:1] + ADDED_BY_PYBIND11 + names[1:]


@pytest.mark.parametrize("cls, name, kind, doc", member_rows({METHOD, PROPERTY, STATIC, NONE}))
def test_member_kinds_and_signatures(cls, name, kind, doc):
    member = vars(cls)[name]
    assert type(member).__name__ == kind
    if kind == NONE:
        assert member is None
    else:
        function = member.fget if kind == PROPERTY else member.__func__
        assert function.__doc__ == doc + "\n"


def test_static_parse_is_called_on_the_class():
    assert _pc._Path._parse("/") == _pc._Path("/").path


@pytest.mark.parametrize("cls, name, kind, doc", member_rows({PROPERTY}))
def test_properties_are_read_only(cls, name, kind, doc):
    assert vars(cls)[name].fset is None
    with pytest.raises(AttributeError):
        setattr(INSTANCES[cls](), name, "/x")


@pytest.mark.parametrize("cls", by_name(INSTANCES))
def test_instances_take_no_attributes_of_their_own(cls):
    with pytest.raises(AttributeError):
        INSTANCES[cls]().note = 1


@pytest.mark.parametrize("cls", by_name([_time.Stopwatch, _time.Timeout, _time.TimeStamp]))
def test_comparable_instances_are_unhashable(cls):
    assert cls.__hash__ is None
    with pytest.raises(TypeError):
        hash(INSTANCES[cls]())


def test_the_path_type_hint_cannot_be_made():
    # _pc.Path only names the package's Path class in the signatures.
    assert _pc.Path.__name__ == "Path" and _pc.Path.__module__ == ".Path"
    assert list(vars(_pc.Path)) == ["__init__", *ADDED_BY_PYBIND11]
    with pytest.raises(TypeError, match=": No constructor defined!$"):
        _pc.Path()
