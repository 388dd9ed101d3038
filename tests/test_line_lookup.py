"""The line lookup as a real process meets it: libraries loaded and unloaded at any time, small
thread stacks, module files replaced, deleted or stripped, three modules sharing one lookup."""

import importlib
import pathlib
import shutil
import struct
import subprocess

import pytest

from helpers import PROBES, SANITIZED, TRIGGERS

# The folder of each module's own sources, which its trace must name.
SOURCES = {"vantrel.pc._pc": "src/pc/", "vantrel.time._time": "src/time/", "vantrel.text.quelm": "src/text/"}

FRAMES_OF_OWN_SOURCES = r"""
def own_frames():
    try:
        exec(TRIGGER, {"m": module})
    except Exception as error:
        return sum(SOURCE in line.replace("\\", "/") for line in str(error).splitlines())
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


@pytest.mark.linux  # mappings placed through /proc/self/maps and mmap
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
import importlib, os, sys
sys.path.insert(0, sys.argv[1])
def open_files():
    files = set()
    for fd in os.listdir("/proc/self/fd"):
        try:
            files.add(os.readlink(f"/proc/self/fd/{fd}"))
        except OSError:
            pass  # the listing's own descriptor
    return files
before = open_files()
triggers = dict(zip(sys.argv[2::2], sys.argv[3::2]))
for name, trigger in triggers.items():
    try:
        exec(trigger, {"m": importlib.import_module(name)})
    except Exception as error:
        assert " : " in str(error)
print(sorted(open_files() - before))
"""


@pytest.mark.linux  # /proc/self/fd
def test_errors_in_every_module_leave_no_file_open(python):
    # The probe's lines, and the interpreter's, are read from their files: through mappings alone.
    triggers = {**TRIGGERS, "_probe": "m.throw_runtime_error('x')"}
    assert python(OPEN_FILES, str(PROBES), *[x for item in triggers.items() for x in item]).stdout == "[]\n"


# A copy of the installed package, whose module files a test may replace, delete or strip, with
# the libraries that a repaired wheel installs beside it.
COPY_PACKAGE = """
import importlib, os, shutil, sys
package = os.path.dirname(importlib.import_module("vantrel").__file__)
for folder in (package, package + ".libs"):
    if os.path.isdir(folder):
        shutil.copytree(folder, os.path.join(sys.argv[1], os.path.basename(folder)))
"""

OWN_FRAMES_AFTER = """
import importlib.util, os, shutil, sys
sys.path.insert(0, sys.argv[1])
NAME, TRIGGER, CHANGE = sys.argv[2:5]
module = importlib.import_module(NAME)
others = [m for m in ("vantrel.pc._pc", "vantrel.time._time", "vantrel.text.quelm") if m != NAME]
if CHANGE == "replaced":
    other = importlib.util.find_spec(others[0]).origin
    shutil.copy(other, module.__file__ + ".new")
    os.replace(module.__file__ + ".new", module.__file__)
elif CHANGE == "deleted":
    os.remove(module.__file__)
try:
    exec(TRIGGER, {"m": module})
except Exception as error:
    print(str(error))
"""

SOURCE_FOLDERS = set(SOURCES.values())


@pytest.fixture
def package_copy(python, tmp_path):
    python(COPY_PACKAGE, str(tmp_path))
    return tmp_path


@pytest.mark.linux  # Windows refuses to replace or delete a loaded module's file
@pytest.mark.parametrize("change", ["replaced", "deleted"])
@pytest.mark.parametrize("name", TRIGGERS)
def test_module_file_replaced_or_deleted_after_import_keeps_its_own_lines(python, package_copy, name, change):
    trace = python(OWN_FRAMES_AFTER, str(package_copy), name, TRIGGERS[name], change).stdout
    assert SOURCES[name] in trace
    assert not [folder for folder in SOURCE_FOLDERS - {SOURCES[name]} if folder in trace]


@pytest.mark.linux  # objcopy on ELF modules
@pytest.mark.parametrize("name", TRIGGERS)
def test_module_stripped_of_its_debug_information_names_its_own_frames(python, package_copy, name):
    for module in package_copy.rglob("*.so"):
        subprocess.run(["objcopy", "--strip-debug", str(module)], check=True)
    trace = python(OWN_FRAMES_AFTER, str(package_copy), name, TRIGGERS[name], "kept").stdout
    assert SOURCES[name] in trace


# An object whose file is not the one that was loaded leaves no line, rather than another's.
PROBE_REPLACED = """
import os, shutil, sys
sys.path.insert(0, sys.argv[1])
import _probe
other = [name for name in os.listdir(sys.argv[2]) if name.startswith("_bench_probe.")][0]
shutil.copy(os.path.join(sys.argv[2], other), _probe.__file__ + ".new")
os.replace(_probe.__file__ + ".new", _probe.__file__)
try:
    _probe.throw_runtime_error("x")
except Exception as error:
    print(str(error))
"""


@pytest.mark.linux  # Windows refuses to replace a loaded module's file
def test_object_whose_file_was_replaced_leaves_no_line_of_the_new_file(python, tmp_path):
    for file in PROBES.glob("*.so"):
        shutil.copy(file, tmp_path)
    trace = python(PROBE_REPLACED, str(tmp_path), str(PROBES)).stdout
    # The probe's frames, its pybind11, binding/ and errors/ code included, have no line; the other
    # probe, built from the same sources, has code at every one of their addresses.
    assert trace.count(" : ") > 0
    assert not [name for name in ("probe.cpp", "pybind11", "src/binding/", "src/errors/") if name in trace], trace


# The lines read from other objects' DWARF stay known when an unrelated library is unloaded.
UNLOAD_BETWEEN_ERRORS = """
import ctypes, _ctypes, os, sys
sys.path.insert(0, sys.argv[1])
import _probe
reads = ctypes.CDLL(None).counted_line_reads
def error():
    try:
        _probe.throw_runtime_error("x")
    except Exception as error:
        return str(error)
for _ in range(3):  # until the interpreter has specialised the call
    first = error()
before = reads()
library = ctypes.CDLL(os.path.join(sys.argv[1], "libunloadable.so"))
_ctypes.dlclose(library._handle)
loaded = open("/proc/self/maps").read().count("libunloadable.so")
print(error() == first, reads() - before, loaded)
"""


@pytest.mark.linux  # libdw's reads counted by a preloaded interposer
def test_unloading_an_unrelated_library_keeps_every_line_read(python):
    same, reads, still_mapped = python(UNLOAD_BETWEEN_ERRORS, str(PROBES), preload=PROBES / "libcount_line_reads.so").stdout.split()
    assert still_mapped == "0", "the library was not unloaded"
    assert (same, reads) == ("True", "0")


@pytest.mark.linux  # a preloaded mmap
@pytest.mark.parametrize("name", TRIGGERS)
def test_first_error_when_private_writable_file_mappings_fail(python, name):
    code = FRAMES_OF_OWN_SOURCES.join(["import importlib, sys\nNAME, TRIGGER, SOURCE = sys.argv[1:4]\n"
                                       "module = importlib.import_module(NAME)\n", "print(own_frames())\n"])
    result = python(code, name, TRIGGERS[name], SOURCES[name], check=False,
                    preload=PROBES / "libno_private_writable_mappings.so")
    assert result.returncode == 0, result.stderr
    assert int(result.stdout) > 0


def elf_sections(module):
    """The contents of each section of an ELF file, by name."""
    data = pathlib.Path(module).read_bytes()
    shoff, = struct.unpack_from("<Q", data, 0x28)
    entsize, count, names = struct.unpack_from("<HHH", data, 0x3A)
    headers = [struct.unpack_from("<IIQQQQ", data, shoff + i * entsize) for i in range(count)]
    strings = headers[names][4]
    return {data[strings + name : data.index(b"\0", strings + name)].decode(): data[offset : offset + size]
            for name, _, _, _, offset, size in headers}


def line_table_sites(table):
    """The addresses of a module's line table (native/line_table_format.h)."""
    magic, version, _, site_count, sites = struct.unpack_from("<8sIIII", table)
    assert (magic, version) == (b"vtlines\0", 1)
    return [struct.unpack_from("<I", table, sites + 8 * i)[0] for i in range(site_count)]


@pytest.mark.linux  # the DWARF read by libdw from ELF modules
@pytest.mark.parametrize("name", TRIGGERS)
def test_line_table_gives_what_the_dwarf_gives_at_every_call(name):
    import _probe

    module = importlib.import_module(name)
    sections = elf_sections(module.__file__)
    if ".debug_line" not in sections:
        pytest.skip("an installed module has no DWARF to compare its table with")
    with open("/proc/self/maps") as maps:
        base = min(int(line.split("-")[0], 16) for line in maps if line.rstrip().endswith(module.__file__))
    addresses = [base + site for site in line_table_sites(sections[".vantrel_lines"])]
    table, dwarf = _probe.looked_up_lines(addresses), _probe.dwarf_lines(addresses)
    # Where libdw finds no unit (the first call of a cold part), the table has its unit's lines.
    differ = [(hex(a - base), t, d) for a, t, d in zip(addresses, table, dwarf) if d and t != [tuple(x) for x in d]]
    assert len(addresses) > 1000
    assert differ[:5] == [], f"{len(differ)} of {len(addresses)} calls differ"
