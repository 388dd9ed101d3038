"""The cost of native error reporting on Windows, under Wine (`make windows-bench`).

Ours: all three modules imported and the probe built from binding/ and errors/
(tests/probes/probe.cpp); baseline: the plain pybind11 probe, built by the same toolchain.  Each
figure is timed in fresh interpreters, the rounds alternating between the two, medians compared.
"""

import pathlib
import sys

# The embeddable interpreter does not put the script's folder on its path.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import statistics  # noqa: E402

from bench_errors import FIRST_ERRORS, TRANSLATED, alternate, caught_in_cpp, run  # noqa: E402
from harness import record, report, seconds  # noqa: E402

SETUP_OURS = "import vantrel.pc, vantrel.time, vantrel.text, _probe as probe"
SETUP_STOCK = "import _foreign as probe"

FIRSTS = FIRST_ERRORS + """
    print(*first_errors())
"""


def firsts() -> list[float]:
    rows = [[float(x) for x in run(SETUP_OURS, FIRSTS, number=False).split()] for _ in range(7)]
    return [statistics.median(column) for column in zip(*rows)]


def main() -> None:
    figures = [
        ("warm translated error", TRANSLATED, "≤ 1.5"),
        ("our throw caught in our C++, 45 frames", caught_in_cpp(45), ""),
    ]
    for label, body, goal in figures:
        ours, stock = alternate(body, SETUP_OURS, SETUP_STOCK)
        record(label, seconds(ours), seconds(stock), f"{ours / stock:.2f}", goal)
    first, second, third = firsts()
    record("first translated error (fresh interpreter)", seconds(first), "", "", "≤ 50 ms")
    record("first error of a second module", seconds(second), "", "", "≤ 5 ms")
    record("first error of a third module", seconds(third), "", "", "≤ 5 ms")
    report("Native error reporting on Windows x64, under Wine (baseline: plain pybind11, built the same way)")


if __name__ == "__main__":
    main()
