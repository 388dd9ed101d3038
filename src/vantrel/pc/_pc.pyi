from __future__ import annotations
import pathlib
import typing
from vantrel.pc.Path import Path
__all__: list[str] = ['loc']
class _Path:
    """One file-system path, normalised once when made: absolute, runs of "/" collapsed, "." and
    ".." resolved, one trailing "/" if it named a directory then. Its queries ask the file system on
    every read, links followed."""
    @staticmethod
    def _parse(arg0: typing.Any, /) -> str:
        ...
    def __init__(self, arg0: typing.Any, /) -> None:
        """Takes text (str, bytes, bytearray), an os.PathLike, or an object whose `path` attribute
        or `as_posix()` gives its text, else its str(). Text with no byte form raises
        UnicodeEncodeError; what the object's own attributes raise passes through."""
    def __repr__(self) -> str:
        ...
    def __str__(self) -> str:
        ...
    def seg(self, i: typing.SupportsInt | typing.SupportsIndex = -1) -> str:
        """Segment `i` of `path` split at "/", counted as Python counts (-1, the default, is the
        last); the trailing "/" is ignored. IndexError outside."""
    @property
    def _pure(self) -> pathlib.Path:
        ...
    @property
    def exists(self) -> bool:
        """Whether anything is at the path now."""
    @property
    def ext(self) -> str:
        """The last component's extension without its dot, ASCII letters lower-cased; "" if none.
        From the text alone."""
    @property
    def is_dir(self) -> bool:
        """Whether the path is a directory: True at once when `path` ends with "/", else asked
        now."""
    @property
    def is_file(self) -> bool:
        """Whether a regular file is at the path now."""
    @property
    def name(self) -> str:
        """A regular file's stem or a directory's own name ("" for a root); "" for anything else."""
    @property
    def path(self) -> str:
        """The normalised text: forward slashes, one trailing "/" for a directory found when the
        path was made."""
    @property
    def size(self) -> int | None:
        """A regular file's size in bytes, else None. Raises the native error "file_size" if the
        file goes between its kind test and its size query."""
    @property
    def wpath(self) -> str:
        """`path` with every "/" written as a backslash."""
class _loc:
    """Well-known locations, each read afresh and given as the package's Path (`loc` is the
    instance)."""
    def __init__(self) -> None:
        """The locations; the package's own instance is `loc`."""
    @property
    def cache(self) -> Path:
        """The main script's __pycache__ folder, made with its parents if missing."""
    @property
    def script(self) -> Path:
        """The main script's folder, or the working directory when there is no script (python -c).
        KeyError when there is no __main__ module."""
    @property
    def temp(self) -> Path:
        """The interpreter's temporary directory (tempfile.gettempdir()); on Windows E:/__temp__/
        first, when it exists."""
loc: _loc
