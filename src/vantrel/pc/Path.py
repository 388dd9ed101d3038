"""The package's path class: a normalised ``_Path`` that Python code can hand to anything that
takes a path."""

from __future__ import annotations

import os
import types

from ._pc import _Path

# typing takes longer to import than the rest of the package: only the type checker reads it.
TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Protocol, Self

    class _HasPath(Protocol):
        @property
        def path(self) -> str | bytes | bytearray: ...

    class _HasAsPosix(Protocol):
        def as_posix(self) -> str | bytes | bytearray: ...


type PathSource = (
    str | bytes | bytearray | os.PathLike[str] | os.PathLike[bytes] | _HasPath | _HasAsPosix
)
"""What ``Path`` is built from: text, a path-like object, or an object whose ``path``
attribute or ``as_posix()`` gives its text (a ``_Path``, an ``os.DirEntry``, a ``pathlib.PurePath``)."""

type PathName = str | bytes | os.PathLike[str] | os.PathLike[bytes]
"""A name joined below a path by ``Path.child`` and ``/``."""

_NAMES_ITSELF = (str, bytes, bytearray, os.PathLike, _Path)
# Windows' file names are compared without regard to case, as pathlib's Windows paths are.
_CASE_BLIND = os.name == "nt"
_ABSENT = object()


def _source(obj: object) -> object:
    """What to hand to ``_Path`` for ``obj``; ``TypeError`` if ``obj`` names no path."""
    if isinstance(obj, _NAMES_ITSELF):
        return obj
    for name in ("path", "as_posix"):
        value = getattr(obj, name, _ABSENT)
        if value is not _ABSENT:
            # _Path would read the attribute again: give it the value already read, so that a
            # property runs once and cannot answer differently the second time.
            return types.SimpleNamespace(**{name: value})
    raise TypeError(
        "Path() argument should be a str, bytes, os.PathLike or an object with a 'path' or"
        f" 'as_posix' attribute, not {type(obj).__name__!r}"
    )


class Path(_Path):
    """An absolute, normalised file-system path that stands wherever a path is taken.

    ``Path(source)`` takes text (``str``, ``bytes``, ``bytearray``), an ``os.PathLike``
    (``pathlib.Path``, ``os.DirEntry``, another ``Path``) or an object whose ``path``
    attribute or ``as_posix()`` method gives its text; anything else, such as ``None`` or a
    number, raises ``TypeError``.  The text is normalised once, at construction: made
    absolute against the working directory, runs of "/" collapsed, "." and ".." resolved
    without following links, and ended with one "/" if it named an existing directory then.
    ``path`` holds that text; ``exists``, ``is_file``, ``is_dir``, ``size`` and ``name`` ask
    the file system afresh on every read.

    A ``Path`` is immutable and behaves as a value:

    - it is an ``os.PathLike``: ``open(p)``, ``os.stat(p)``, ``pathlib.Path(p)`` and
      ``subprocess.run(["ls", p])`` all take it;
    - two paths are equal, and hash alike, when their ``path`` texts are equal (a ``_Path``
      with the same text is equal too, but hashes by identity); a ``Path`` never equals a
      ``str``, as in ``pathlib``.  The text is fixed at construction, so ``Path("d")`` made
      before the directory ``d`` existed differs from one made after (``".../d"`` against
      ``".../d/"``);
    - ``p / name`` joins below it, and ``p.parent`` is the folder that holds it;
    - ``copy.copy`` and ``copy.deepcopy`` return the path itself.  A pickled path is rebuilt
      from its text, so it keeps its type and its text unless the location became, or
      stopped being, a directory in between: the trailing "/" follows the file system at
      unpickling, as for any path made from that text.
    """

    __slots__ = ()

    def __init__(self, source: PathSource, /) -> None:
        super().__init__(_source(source))

    def __fspath__(self) -> str:
        """The text of the path, ``path``, for ``os.fspath`` and everything that calls it."""
        return self.path

    def __repr__(self) -> str:
        return f"{type(self).__name__}({self.path!r})"

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, _Path):
            return NotImplemented
        if _CASE_BLIND:
            return self.path.lower() == other.path.lower()
        return self.path == other.path

    def __hash__(self) -> int:
        return hash(self.path.lower() if _CASE_BLIND else self.path)

    def __reduce__(self) -> tuple[type[Self], tuple[str]]:
        """Pickled as its class and its text; loading makes the path of that text anew."""
        return type(self), (self.path,)

    def __copy__(self) -> Self:
        """The path itself: it cannot change, and a path made anew from its text could differ."""
        return self

    def __deepcopy__(self, memo: dict[int, object]) -> Self:
        return self

    def child(self, name: PathName) -> Self:
        """The path of ``name`` joined below this one.

        ``name`` is a ``str``, ``bytes`` or any ``os.PathLike``; it may hold several
        components and ".." and is normalised with the rest.  Unlike ``pathlib``, a leading
        "/" does not restart at the root: ``child("/__pycache__/")`` names the folder
        ``__pycache__`` inside this one::

            >>> Path("/usr").child("/lib/../share")
            Path('/usr/share/')
        """
        return type(self)(self.path + "/" + os.fsdecode(name))

    def __truediv__(self, name: PathName) -> Self:
        """``p / name`` is ``p.child(name)``."""
        if not isinstance(name, (str, bytes, os.PathLike)):
            return NotImplemented
        return self.child(name)

    @property
    def parent(self) -> Self:
        """The path of the folder that holds this one; a root is its own parent.

        It is taken from the text alone, as ``pathlib`` does: ``Path("/usr/lib").parent``
        is ``Path("/usr/")`` whatever ``/usr/lib`` is, a link included.
        """
        if not os.path.splitdrive(self.path)[1].strip("/"):
            return self  # a root: "/", a drive's "C:/", a share's "//server/share/"
        return type(self)(os.path.dirname(self.path.rstrip("/")))

    def mkdir(self) -> None:
        """Create this directory and any missing parents; nothing happens if it exists."""
        os.makedirs(self, exist_ok=True)
