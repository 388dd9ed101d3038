"""The cost of native error reporting on Windows, under Wine (`make windows-bench`).

Ours: all three modules imported and the probe built from native/ (tests/probes/windows_probe.cpp);
baseline: the plain pybind11 probe, built by the same toolchain.  Each figure is timed in fresh
interpreters, the rounds alternating between the two, medians compared.
"""

import pathlib
import sys

# The embeddable interpreter does not put the script's folder on its path.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from bench_errors import TRANSLATED, alternate, caught_in_cpp  # noqa: E402
from harness import record, report, seconds  # noqa: E402

SETUP_OURS = "import vantrel.pc, vantrel.time, vantrel.text, _probe as probe"
SETUP_STOCK = "import _foreign as probe"

FIRST = """
    import time
    start = time.perf_counter()
    try:
        probe.throw_runtime_error("cold")
    except Exception:
        pass
    print(time.perf_counter() - start)
"""


def main() -> None:
    figures = [
        ("warm translated error", TRANSLATED, "≤ 1.5"),
        ("first translated error (fresh interpreter)", FIRST, ""),
        ("our throw caught in our C++, 45 frames", caught_in_cpp(45), ""),
    ]
    for label, body, goal in figures:
        ours, stock = alternate(body, SETUP_OURS, SETUP_STOCK)
        record(label, seconds(ours), seconds(stock), f"{ours / stock:.2f}", goal)
    report("Native error reporting on Windows x64, under Wine (baseline: plain pybind11, built the same way)")


if __name__ == "__main__":
    main()
