"""The suite's hooks and fixtures; everything else the tests share is in helpers.py."""

import sys

import pytest

from helpers import PROBES, run_python


def pytest_configure(config):
    # The test probes are modules of their own: `import _probe`.
    sys.path.insert(0, str(PROBES))


@pytest.fixture
def python():
    return run_python


@pytest.fixture(params=[KeyboardInterrupt, MemoryError, TypeError, LookupError])
def own_error(request):
    """An error that an object's own code raises while it is converted: it reaches the caller
    as it is, whatever its type (TypeError too: only an object of a type that has no such
    conversion fails to convert)."""
    return request.param("the object's own error")
