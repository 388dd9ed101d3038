"""Typed use of the package, checked by `mypy --strict` (make stubs-check), never run.

Each `type: ignore[code]` marks a call the stubs must refuse: strict mode reports an ignore
that is not needed, so a stub that grew too loose fails the check too.
"""

import copy
import io
import os
import pathlib
import pickle
import subprocess

from vantrel.pc import Path, _Path, loc
from vantrel.text import UnconsumingIO
from vantrel.time import Stopwatch, Timeout, TimeStamp


def path_facts(path: _Path) -> tuple[str, str, str, int | None, bool, pathlib.Path]:
    return path.path, path.seg(0), path.ext, path.size, path.is_dir, path._pure


def cache_file(name: str) -> Path:
    folder: Path = loc.cache
    return folder.child(name)


def path_values(top: Path, entry: os.DirEntry[str]) -> tuple[Path, Path, str, bool, int, pathlib.Path]:
    below: Path = top / "a" / b"b" / pathlib.PurePath("c")
    made = [Path(entry), Path(top), Path(_Path("/")), Path(pathlib.Path("/")), Path(b"/"), Path(bytearray(b"/"))]
    subprocess.run(["ls", below.parent], check=False)
    with open(top.child("notes.txt")) as f:
        text = f.read()
    same = below == made[0] and below in {copy.copy(top), copy.deepcopy(top)}
    again: Path = pickle.loads(pickle.dumps(top))
    return below.parent, again, os.fspath(top) + text + repr(top), same, hash(top), pathlib.Path(top)


def first_bytes(stream: UnconsumingIO, count: int) -> str:
    stream.write("text")
    stream.write(b"bytes")
    stream.write(bytearray(b"bytearray"))
    return stream.read(count) + stream.read()


def timed(limit: int) -> tuple[float, bool, str, int]:
    watch: Timeout = Timeout(limit).start()
    watch.check()
    moment = TimeStamp(1_700_000_000.25, tz="UTC")
    later = moment < 1_800_000_000 and moment > TimeStamp(0) and moment != "x"
    return float(Stopwatch().start().stop()), watch > 0.5 and later, moment.stamp("%Y").upper(), int(moment)


def refused(path: Path, moment: TimeStamp) -> None:
    path.path = "/elsewhere"  # type: ignore[misc]
    Path(None)  # type: ignore[arg-type]
    Path(42)  # type: ignore[arg-type]
    path / 42  # type: ignore[operator]
    path.child(bytearray(b"x"))  # type: ignore[arg-type]
    _Path(arg0="/tmp")  # type: ignore[call-arg]
    UnconsumingIO(io.StringIO()).write(1)  # type: ignore[call-overload]
    size: int = path.size  # type: ignore[assignment]
    del size
    Stopwatch() > "x"  # type: ignore[operator]
    moment < None  # type: ignore[operator]
    moment.stamp(format=1)  # type: ignore[arg-type]
