"""Stopwatches, time-outs and time stamps.

``TimeStamp`` gets its calendar fields from ``datetime`` and ``pytz`` (whose offsets after 2037
and before 1901 are its own: the README says how).
"""

from ._time import Stopwatch, TimeStamp, Timeout

__all__ = ["Stopwatch", "TimeStamp", "Timeout"]
