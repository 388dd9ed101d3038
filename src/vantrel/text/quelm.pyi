from __future__ import annotations
import typing
__all__: list[str] = ['UnconsumingIO']
class UnconsumingIO:
    """A stream wrapper whose reads do not consume: each read takes what the stream yields now into
    a buffer and returns the buffer from its start."""
    def __init__(self, stream: typing.Any) -> None:
        """Wraps `stream`, an object with read() and write(); a str is wrapped in an io.StringIO
        first."""
    def read(self, size: typing.Any = None) -> str:
        """The buffer from its start, after taking in what the stream yields now: all of it, or its
        first `size` UTF-8 bytes. UnicodeDecodeError when `size` ends inside a character; a size
        that is not a count is a native error."""
    @typing.overload
    def write(self, arg0: str | bytearray, /) -> None:
        """Writes str, or bytes decoded strictly as UTF-8 (UnicodeDecodeError otherwise), straight
        to the stream."""
    @typing.overload
    def write(self, arg0: bytes, /) -> None:
        """Writes str, or bytes decoded strictly as UTF-8 (UnicodeDecodeError otherwise), straight
        to the stream."""
