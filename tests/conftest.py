"""The suite's hooks and fixtures; everything else the tests share is in helpers.py."""

import sys

import pytest

from helpers import PROBES, WINDOWS, run_python


# The leak checks read /proc through the resource module, which Windows lacks.
collect_ignore = ["test_leaks.py"] if WINDOWS else []


def pytest_configure(config):
    # The test probes are modules of their own: `import _probe`.
    sys.path.insert(0, str(PROBES))


def pytest_collection_modifyitems(config, items):
    """Checks marked for one platform are skipped on the other."""
    for item in items:
        for platform in ("linux", "windows"):
            if item.get_closest_marker(platform) and (platform == "windows") != WINDOWS:
                item.add_marker(pytest.mark.skip(reason=f"{platform} only"))


@pytest.fixture
def python():
    return run_python


@pytest.fixture(params=[KeyboardInterrupt, MemoryError, TypeError, LookupError])
def own_error(request):
    """An error that an object's own code raises while it is converted: it reaches the caller
    as it is, whatever its type (TypeError too: only an object of a type that has no such
    conversion fails to convert)."""
    return request.param("the object's own error")
