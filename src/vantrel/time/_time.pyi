from __future__ import annotations
import typing
__all__: list[str] = ['Stopwatch', 'TimeStamp', 'Timeout']
class Stopwatch:
    """Seconds on the monotonic clock; also a number (float, int, comparisons with numbers).
    Unhashable."""
    __hash__: typing.ClassVar[None] = None  # type: ignore[assignment]
    def __eq__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, /) -> bool:  # type: ignore[override]
        ...
    def __float__(self) -> float:
        ...
    def __ge__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, /) -> bool:
        ...
    def __gt__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, /) -> bool:
        ...
    def __init__(self) -> None:
        """A stopwatch not started yet: `elapsed` is -1.0."""
    def __int__(self) -> int:
        ...
    def __le__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, /) -> bool:
        ...
    def __lt__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, /) -> bool:
        ...
    def start(self) -> typing.Self:
        """Starts from zero, running or not; returns the stopwatch itself."""
    def stop(self) -> typing.Self:
        """Stops, keeping the seconds elapsed; returns the stopwatch itself."""
    @property
    def elapsed(self) -> float:
        """Seconds since the start, fixed once stopped; -1.0 before the first start."""
    @property
    def running(self) -> bool:
        """Whether it is started and not stopped."""
class Timeout(Stopwatch):
    """A stopwatch with a limit in whole seconds, started when made."""
    def __init__(self, timeout: typing.SupportsInt | typing.SupportsIndex) -> None:
        """Starts at once, with a limit of `timeout` whole seconds."""
    def check(self) -> None:
        """None while time remains; raises TimeoutError once the limit is reached."""
    @property
    def timed_out(self) -> bool:
        """Whether the limit is reached."""
class TimeStamp:
    """One moment, in seconds since the Unix epoch, broken into calendar fields in a named zone by
    datetime and pytz. Compares with time stamps, ints and floats as seconds; anything else is no
    moment. Unhashable."""
    __hash__: typing.ClassVar[None] = None  # type: ignore[assignment]
    def __eq__(self, arg0: object, /) -> bool:
        ...
    def __float__(self) -> float:
        ...
    def __gt__(self, arg0: TimeStamp | float, /) -> bool:
        ...
    def __init__(self, stamp: typing.SupportsFloat | typing.SupportsIndex, tz: str = 'America/New_York') -> None:
        """The moment `stamp` in the zone `tz`, a pytz zone name. An unknown zone raises
        pytz.UnknownTimeZoneError; a moment datetime cannot hold (NaN, infinities, years outside 1
        to 9999) raises datetime's error."""
    def __int__(self) -> int:
        ...
    def __lt__(self, arg0: TimeStamp | float, /) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def stamp(self, format: str = '%Y-%m-%d %H:%M:%S') -> str:
        """The moment formatted by datetime.strftime with `format`."""
    @property
    def ISO(self) -> str:
        """The moment in ISO 8601 with its zone's offset, as datetime.isoformat() gives it."""
    @property
    def centisecond(self) -> int:
        """The sub-second part in centiseconds, from the microseconds alone."""
    @property
    def day(self) -> int:
        """The day in the moment's zone."""
    @property
    def decisecond(self) -> int:
        """The sub-second part in deciseconds, from the microseconds alone."""
    @property
    def hour(self) -> int:
        """The hour in the moment's zone."""
    @property
    def microsecond(self) -> int:
        """The microsecond in the moment's zone."""
    @property
    def millisecond(self) -> int:
        """The sub-second part in milliseconds, from the microseconds alone."""
    @property
    def minute(self) -> int:
        """The minute in the moment's zone."""
    @property
    def month(self) -> int:
        """The month in the moment's zone."""
    @property
    def second(self) -> int:
        """The second in the moment's zone."""
    @property
    def unix(self) -> float:
        """The moment as given: seconds since the Unix epoch."""
    @property
    def year(self) -> int:
        """The year in the moment's zone."""
