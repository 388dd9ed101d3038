"""vantrel: normalised paths, stopwatches and unconsuming streams.

Every error raised by the native code arrives as ``Exception`` carrying the C++ stack
captured at the throw.
"""

from importlib.metadata import version

__version__ = version(__name__)
