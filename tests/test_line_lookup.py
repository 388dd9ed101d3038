"""The line lookup as a real process meets it: libraries loaded at any time, small thread stacks,
child programs, three modules sharing one lookup."""

import pytest

from helpers import PROBES, SANITIZED, TRIGGERS

# The folder of each module's own sources, which its trace must name.
SOURCES = {"vantrel.pc._pc": "src/pc/", "vantrel.time._time": "src/time/", "vantrel.text.quelm": "src/text/"}

FRAMES_OF_OWN_SOURCES = """
def own_frames():
    try:
        exec(TRIGGER, {"m": module})
    except Exception as error:
        return sum(SOURCE in line for line in str(error).splitlines())
"""

# A page of the module's own file mapped right below the module, where libelf's private copy of
# the file, or any other mapping of it, may land.  Every free gap between the mappings is filled
# first, so that the module loads where nothing is below it but free space.
COPY_BELOW = """
import ctypes, importlib, os, sys
sys.path.insert(0, sys.argv[1])
NAME, TRIGGER, SOURCE = sys.argv[2:5]
importlib.import_module(sys.argv[5])  # loads what the modules link, so that they go first
libc = ctypes.CDLL(None)
libc.mmap.restype = ctypes.c_void_p
libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_long]
PROT_NONE, PROT_READ, MAP_PRIVATE, MAP_ANONYMOUS, MAP_NORESERVE, MAP_FIXED_NOREPLACE = 0, 1, 2, 0x20, 0x4000, 0x100000

def mappings():
    with open("/proc/self/maps") as maps:
        for line in maps:
            fields = line.split()
            start, end = (int(x, 16) for x in fields[0].split("-"))
            yield start, end, fields[5] if len(fields) > 5 else ""

def fill_gaps():
    maps = list(mappings())
    stack = next(start for start, _, path in maps if path == "[stack]")
    for (_, low, _), (high, _, _) in zip(maps, maps[1:]):
        if 0 < high - low < 1 << 40 and high < stack:
            libc.mmap(low, high - low, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0)

fill_gaps()
module = importlib.import_module(NAME)
start = min(start for start, _, path in mappings() if path == module.__file__)
fd = os.open(module.__file__, os.O_RDONLY)
libc.mmap(start - 4096, 4096, PROT_READ, MAP_PRIVATE | MAP_FIXED_NOREPLACE, fd, 0)
below = [path for _, end, path in mappings() if end <= start][-1]
""" + FRAMES_OF_OWN_SOURCES + """
first = own_frames()
ctypes.CDLL(os.path.join(sys.argv[1], "librethrower.so"))
print(below == module.__file__, first, own_frames())
"""


@pytest.mark.parametrize("name", TRIGGERS)
def test_lines_kept_after_a_library_load_with_the_modules_file_mapped_right_below_it(python, name):
    other = next(n for n in TRIGGERS if n != name)
    # The page right below the module may be taken by then: the arrangement is tried afresh.
    for _ in range(5):
        out = python(COPY_BELOW, str(PROBES), name, TRIGGERS[name], SOURCES[name], other).stdout
        adjacent, first, after_load = out.split()
        if adjacent == "True":
            break
    if adjacent != "True" and SANITIZED:
        pytest.skip("the sanitizer's allocator keeps the page right below the module")
    assert adjacent == "True", "no page of the module's file could be mapped right below it"
    assert int(first) > 0 and after_load == first


SMALL_STACK = """
import importlib, sys, threading
NAME, TRIGGER, SOURCE = sys.argv[1:4]
module = importlib.import_module(NAME)
""" + FRAMES_OF_OWN_SOURCES + """
threading.stack_size(64 * 1024)
found = []
worker = threading.Thread(target=lambda: found.append(own_frames()))
worker.start()
worker.join()
print(*found)
"""


@pytest.mark.parametrize("name", TRIGGERS)
def test_first_error_on_a_64_kib_thread(python, name):
    result = python(SMALL_STACK, name, TRIGGERS[name], SOURCES[name], check=False)
    assert result.returncode == 0, result.stderr
    assert int(result.stdout) > 0


OPEN_FILES = """
import collections, importlib, os, sys
sys.path.insert(0, sys.argv[1])
def open_files():
    files = {}
    for fd in os.listdir("/proc/self/fd"):
        try:
            files[int(fd)] = (os.readlink(f"/proc/self/fd/{fd}"), os.get_inheritable(int(fd)))
        except OSError:
            pass  # the listing's own descriptor
    return files
before = open_files()
triggers = dict(zip(sys.argv[2::2], sys.argv[3::2]))
for name, trigger in triggers.items():
    try:
        exec(trigger, {"m": importlib.import_module(name)})
    except Exception:
        pass
new = {fd: file for fd, file in open_files().items() if fd not in before}
print(sorted(path for path, inheritable in new.values() if inheritable))
print(max(collections.Counter(path for path, _ in new.values()).values()), len(new))
"""


def test_errors_in_every_module_open_each_file_once_and_none_inheritable(python):
    triggers = {**TRIGGERS, "_probe": "m.throw_runtime_error('x')"}
    inheritable, counts = python(OPEN_FILES, str(PROBES), *[x for item in triggers.items() for x in item]).stdout.splitlines()
    assert inheritable == "[]"
    # One lookup for all: each object's file, the interpreter's among them, is open once.
    most, files = map(int, counts.split())
    assert most == 1 and files >= len(triggers)
