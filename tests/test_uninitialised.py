"""Instances whose C++ object was never made (`Cls.__new__(Cls)`, or a subclass that uses
`self` before its base `__init__`): every use raises TypeError naming the class, and deleting
them is safe.  Without that guard such uses read memory that holds no object, so the checks
run in subprocesses."""

import json

from vantrel.pc import _pc
from vantrel.text import quelm
from vantrel.time import _time

MODULES = {"vantrel.pc._pc": _pc, "vantrel.time._time": _time, "vantrel.text.quelm": quelm}
# What pybind11 puts into every class, and the members that need no instance.
NOT_USES = {"__init__", "__doc__", "__module__", "__hash__", "_pybind11_conduit_v1_", "_parse"}
# Arguments for the members that take any; every other member is called with none.
ARGUMENTS = {name: [1.0] for name in ("__gt__", "__ge__", "__lt__", "__le__", "__eq__")} | {"write": ["text"]}


def bound_classes():
    """Every class that our modules register, found in the modules themselves."""
    return [(module, name) for module, m in MODULES.items()
            for name, value in vars(m).items() if isinstance(value, type) and hasattr(value, "_pybind11_conduit_v1_")]


def uses_of(cls):
    """(member name, class that defines it) for every member an instance of `cls` has."""
    return [(name, owner.__name__) for owner in reversed(cls.__mro__) if owner.__module__ in MODULES
            for name in vars(owner) if name not in NOT_USES]


USES = """
import importlib, json, sys
results = []
for module, name, member, arguments in json.loads(sys.argv[1]):
    cls = getattr(importlib.import_module(module), name)
    print(name, member, file=sys.stderr, flush=True)  # a crash shows where
    attribute = getattr(cls, member)
    try:
        if isinstance(attribute, property):
            attribute.fget(cls.__new__(cls))
        else:
            attribute(cls.__new__(cls), *arguments)
        results.append(None)
    except BaseException as error:
        results.append([type(error).__name__, str(error)])
print(json.dumps(results))
"""


def test_every_member_of_every_class_refuses(python):
    table = [(module, name, member, ARGUMENTS.get(member, []), owner)
             for module, name in bound_classes()
             for member, owner in uses_of(getattr(MODULES[module], name))]
    assert {name for _, name, *_ in table} == {"_Path", "_loc", "Stopwatch", "Timeout", "TimeStamp",
                                                "UnconsumingIO"}
    run = python(USES, json.dumps([row[:4] for row in table]), check=False)
    assert run.returncode == 0, run.stderr[-2000:]
    for (_, name, member, _, owner), result in zip(table, json.loads(run.stdout), strict=True):
        assert result == ["TypeError", f"{owner}.__init__() was never called on this object"], (name, member)


SYNTAX = """
import gc, io
from vantrel.pc import _pc
from vantrel.text.quelm import UnconsumingIO
from vantrel.time._time import Stopwatch, Timeout, TimeStamp
stamp = TimeStamp(0, "UTC")
uses = {
    Stopwatch: [float, int, lambda x: x > 1, lambda x: x <= 1, lambda x: x == 1, lambda x: x != 1],
    Timeout: [float, lambda x: x.check(), lambda x: x.start()],
    TimeStamp: [float, int, repr, lambda x: x < 1, lambda x: stamp == x, lambda x: x.year],
    UnconsumingIO: [lambda x: x.read(), lambda x: x.write(b"bytes"), lambda x: x.write(bytearray(b"a"))],
    _pc._Path: [str, repr, lambda x: x.seg(), lambda x: x.is_dir, lambda x: _pc._Path(x)],
    _pc._loc: [lambda x: x.temp],
}
for cls, calls in uses.items():
    for call in calls:
        try:
            call(cls.__new__(cls))
            print("no error")
        except TypeError as error:
            print(error)
# Deleting them, collector included, and a Python subclass that gets a dictionary.
class Sub(UnconsumingIO):
    pass
for cls in (*uses, _pc.Path, Sub):
    made = cls.__new__(cls)
    del made
    gc.collect()
print("deleted")
"""


def test_operators_and_arguments_refuse_too_and_deleting_is_safe(python):
    out = python(SYNTAX).stdout.splitlines()
    assert out[-1] == "deleted"
    assert all(line.endswith(".__init__() was never called on this object") for line in out[:-1]), out
    names = [line.split(".")[0] for line in out[:-1]]
    assert names == ["Stopwatch"] * 6 + ["Stopwatch", "Timeout", "Stopwatch"] + ["TimeStamp"] * 6 + [
        "UnconsumingIO"] * 3 + ["_Path"] * 5 + ["_loc"]


EARLY = """
from vantrel.pc import Path
from vantrel.text import UnconsumingIO
from vantrel.time import Stopwatch, TimeStamp

def early(base, use):
    class Early(base):
        def __init__(self, *args):
            try:
                use(self)
            except TypeError as error:
                print(error)
            super().__init__(*args)
    return Early

print(early(Stopwatch, lambda s: s.start())().start().running)
print(early(TimeStamp, lambda s: s.stamp())(0, "UTC").stamp())
print(early(UnconsumingIO, lambda s: s.read())("text").read())
print(early(Path, lambda s: s.child("x"))("/").path == Path("/").path)
"""


def test_a_subclass_that_uses_self_before_its_base_init(python):
    assert python(EARLY).stdout.splitlines() == [
        "Stopwatch.__init__() was never called on this object", "True",
        "TimeStamp.__init__() was never called on this object", "1970-01-01 00:00:00",
        "UnconsumingIO.__init__() was never called on this object", "text",
        "_Path.__init__() was never called on this object", "True",
    ]


def test_every_bound_class_is_covered():
    # The subprocess checks above find the classes themselves; this keeps their tables honest.
    assert [name for _, name in bound_classes()] == ["Path", "_Path", "_loc", "Stopwatch", "Timeout",
                                                     "TimeStamp", "UnconsumingIO"]
    assert ("start", "Stopwatch") in uses_of(_time.Timeout)
