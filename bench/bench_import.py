"""The package's import against pathlib's, each timed inside fresh interpreters, alternating."""

from bench_errors import OURS, alternate
from harness import record, report, seconds

TIMED = "import time\nstart = time.perf_counter()\n{}"
SINCE_START = "print(time.perf_counter() - start)"


def main() -> None:
    ours, stock = alternate(SINCE_START, TIMED.format(OURS), TIMED.format("import pathlib"), rounds=21)
    record("import of the three modules vs import pathlib", seconds(ours), seconds(stock), f"{ours / stock:.2f}",
           "≤ 1.5")
    report("Import time (fresh interpreters: ours the three modules, baseline pathlib)")


if __name__ == "__main__":
    main()
