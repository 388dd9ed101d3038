"""The cost of native error reporting: to other libraries' throws, to our own, cold start.

Each figure is timed in fresh interpreters, ours and a baseline, the rounds alternating between
the two.  `_foreign` is the plain pybind11 probe; `_probe` (the test probe, for its throws) and
`_bench_probe` (for its timing loops) are built from binding/ and errors/ like ours.
"""

import os
import pathlib
import statistics
import subprocess
import sys
import sysconfig
import textwrap

from harness import record, seconds

PROBES = os.environ.get("VANTREL_PROBES", "build/probes")
OURS = "import vantrel.pc, vantrel.time, vantrel.text"
SETUP_OURS = f"{OURS}, _probe as probe"
SETUP_OUR_LOOPS = f"{OURS}, _bench_probe as probe"
SETUP_STOCK = "import _foreign as probe"
SETUP_FOREIGN_BESIDE_OURS = f"{OURS}, _foreign as probe"


def run(setup: str, body: str, number: bool = True):
    """What `body` prints in a fresh interpreter after `setup`: a number, or else the text."""
    code = f"import sys; sys.path.insert(0, {PROBES!r})\n{setup}\n" + textwrap.dedent(body)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return float(out.stdout) if number else out.stdout


def alternate(body: str, setup: str = SETUP_OURS, baseline: str = SETUP_STOCK, rounds: int = 7) -> tuple[float, float]:
    ours, stock = [], []
    for _ in range(rounds):
        ours.append(run(setup, body))
        stock.append(run(baseline, body))
    return statistics.median(ours), statistics.median(stock)


def caught_in_cpp(depth: int) -> str:
    return f"""
    probe.time_throws(2000, {depth})
    print(min(probe.time_throws(20000, {depth}) for _ in range(5)))
"""


TRANSLATED = """
    import time
    def once():
        try:
            probe.throw_runtime_error("warm")
        except Exception:
            pass
    for _ in range(2000): once()
    best = float("inf")
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(20000): once()
        best = min(best, (time.perf_counter() - start) / 20000)
    print(best)
"""

# One error in each of our modules: first_errors() times them, the first in a fresh process
# reading the interpreter's lines too.
FIRST_ERRORS = """
    import time
    import vantrel.pc._pc, vantrel.time._time, vantrel.text.quelm
    def seconds(call):
        start = time.perf_counter()
        try:
            call()
        except Exception:
            pass
        return time.perf_counter() - start
    # What the errors need is made first (a TimeStamp imports pytz), so that only they are timed.
    odd = type("Odd", (), {"path": 3})()
    stamp = vantrel.time._time.TimeStamp(0, "UTC")
    stream = vantrel.text.quelm.UnconsumingIO("abc")
    def first_errors():
        return [seconds(lambda: vantrel.pc._pc._Path(odd)), seconds(lambda: stamp == 10**400),
                seconds(lambda: stream.read(-1))]
"""

COLD = FIRST_ERRORS + """
    def rss():
        with open("/proc/self/statm") as f:
            return int(f.read().split()[1]) * 4096
    before = rss()
    firsts = first_errors()
    added = rss() - before
    print(*firsts, added, seconds(probe.throw_unknown))
"""


def stripped_interpreter() -> dict[str, str]:
    """The environment that runs this interpreter with a copy of its libpython stripped of its
    debug information, as most installed interpreters come."""
    library = pathlib.Path(sysconfig.get_config_var("LIBDIR")) / sysconfig.get_config_var("INSTSONAME")
    folder = pathlib.Path("build/bench/stripped-libpython")
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run(["objcopy", "--strip-debug", str(library), str(folder / library.name)], check=True)
    return {**os.environ, "LD_LIBRARY_PATH": str(folder.resolve())}


def cold() -> tuple[list[float], list[float]]:
    """The cold figures with this interpreter and with it stripped, the runs alternating."""
    code = f"import sys; sys.path.insert(0, {PROBES!r})\n{SETUP_OURS}\n" + textwrap.dedent(COLD)
    full, stripped = [], []
    environment = stripped_interpreter()
    for _ in range(9):
        for rows, env in ((full, None), (stripped, environment)):
            out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True, env=env).stdout
            rows.append([float(x) for x in out.split()])
    return [statistics.median(column) for column in zip(*full)], [statistics.median(column) for column in zip(*stripped)]


KEPT = """
    probe.time_throws(2000, 45)
    before = min(probe.time_throws(20000, 45) for _ in range(5))
    probe.keep_thrown(20000, 45)
    after = min(probe.time_throws(20000, 45) for _ in range(5))
    print(after, before)
"""


def kept() -> tuple[float, float]:
    code = f"import sys; sys.path.insert(0, {PROBES!r})\n{SETUP_OUR_LOOPS}\n" + textwrap.dedent(KEPT)
    rows = []
    for _ in range(5):
        out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
        rows.append([float(x) for x in out.split()])
    after, before = (statistics.median(column) for column in zip(*rows))
    return after, before


def main() -> None:
    for depth in (10, 50):
        ours, stock = alternate(caught_in_cpp(depth), SETUP_FOREIGN_BESIDE_OURS, SETUP_STOCK, rounds=9)
        record(f"another library's throw caught in C++, {depth} frames", seconds(ours), seconds(stock),
               f"{ours / stock:.2f}", "≤ 1.02")
    ours, stock = alternate(caught_in_cpp(45), SETUP_OUR_LOOPS)
    record("our throw caught in our C++, 45 frames", seconds(ours), seconds(stock), f"{ours / stock:.2f}",
           "≤ 1.7, ≤ +8 µs")
    ours, stock = alternate(TRANSLATED)
    record("warm translated error", seconds(ours), seconds(stock), f"{ours / stock:.2f}", "≤ 1.6")
    fresh = run(SETUP_OUR_LOOPS, "print(probe.time_fresh_session_captures(20))")
    record("translated error vs one fresh-session capture", seconds(ours), seconds(fresh), f"{ours / fresh:.4f}", "≤ 0.01")
    after, before = kept()
    record("our throw at 45 frames, after 20,000 kept vs before", seconds(after), seconds(before),
           f"{after / before:.2f}", "≈ 1")
    full, stripped = cold()
    for figures, interpreter, goals in ((stripped, "interpreter without line information", ("≤ 2 ms", "≤ 1 ms", "≤ 5 MB")),
                                        (full, "interpreter with its debug information", ("≤ 15 ms", "≤ 1 ms", ""))):
        first, second, third, memory, new_site = figures
        record(f"first translated error (fresh process), {interpreter}", seconds(first), "", "", goals[0])
        record(f"first error of a second module, {interpreter}", seconds(second), "", "", goals[1])
        record(f"first error of a third module, {interpreter}", seconds(third), "", "", goals[1])
        record(f"first error at a new throw site, warm, {interpreter}", seconds(new_site), "", "", "")
        record(f"resident memory that errors in all three add, {interpreter}", f"{memory / 2**20:.1f} MB", "", "",
               goals[2])
    from harness import report

    report("Native error reporting (ours: all three modules imported; baseline: the foreign probe alone)")


if __name__ == "__main__":
    main()
