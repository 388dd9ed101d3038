"""The line table of a module (src/errors/line_table_format.h), made from its DWARF.

    make_line_table.py make <module> <table>
    make_line_table.py same-calls <module> <other module>

`make` finds every call instruction of the module with llvm-objdump and asks llvm-symbolizer
for the lines at each one's last byte.  `same-calls` fails unless two links of one module have
their call instructions at the same addresses: the table of the first must fit the second.
Both tools are LLVM's, found on PATH (or as LLVM_OBJDUMP and LLVM_SYMBOLIZER); they read ELF
and PE alike.  On PE the table is made from the DWARF, never from a PDB: llvm-symbolizer
prefers a PDB that the module names, so a module linked with one is read through a copy whose
debug directory names none.
"""

import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

MAGIC = b"vtlines\0"
VERSION = 1
LAST_ENTRY = 0x8000_0000
HEADER = struct.Struct("<8s8I")
# An instruction line of llvm-objdump -d: its address, its bytes, its mnemonic.
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+((?:[0-9a-f]{2} )+)\s*(\S+)")


def tool(name):
    return os.environ.get(name.upper().replace("-", "_")) or shutil.which(name) or sys.exit(f"{name} not found")


def image_base(module):
    """The address that the module's own addresses count from: 0 for ELF, ImageBase for PE."""
    headers = subprocess.run([tool("llvm-objdump"), "-p", module], capture_output=True, text=True, check=True).stdout
    found = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", headers, re.M)
    return int(found.group(1), 16) if found else 0


def call_sites(module):
    """The address of the last byte of every call instruction, sorted."""
    listing = subprocess.run([tool("llvm-objdump"), "-d", module], capture_output=True, text=True, check=True).stdout
    sites = []
    for line in listing.splitlines():
        found = INSTRUCTION.match(line)
        if found and found.group(3).startswith("call"):
            sites.append(int(found.group(1), 16) + len(found.group(2).split()) - 1)
    return sorted(set(sites))


def without_pdb(module, folder):
    """A copy of a PE module whose debug directory names no PDB, or an ELF module itself."""
    with open(module, "rb") as file:
        image = bytearray(file.read())
    if image[:2] != b"MZ":
        return module
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    optional = pe + 24
    sections = struct.unpack_from("<H", image, pe + 6)[0], optional + struct.unpack_from("<H", image, pe + 20)[0]
    directory_rva, directory_size = struct.unpack_from("<II", image, optional + 112 + 6 * 8)
    if directory_size:
        for index in range(sections[0]):
            header = sections[1] + 40 * index
            size, rva, _, offset = struct.unpack_from("<IIII", image, header + 8)
            if rva <= directory_rva < rva + size:
                start = directory_rva - rva + offset
                image[start : start + directory_size] = bytes(directory_size)
        struct.pack_into("<II", image, optional + 112 + 6 * 8, 0, 0)
    copy = os.path.join(folder, os.path.basename(module))
    with open(copy, "wb") as file:
        file.write(image)
    return copy


def chains(module, sites, windows):
    """The (file, line) chain that llvm-symbolizer gives at each site, line 0 left out."""
    addresses = "".join(f"0x{site:x}\n" for site in sites)
    out = subprocess.run(
        [tool("llvm-symbolizer"), "--obj", module, "--inlining", "--output-style=JSON", "--no-demangle"],
        input=addresses, capture_output=True, text=True, check=True,
    ).stdout
    for line in out.splitlines():
        chain = []
        for frame in json.loads(line).get("Symbol", []):
            if frame.get("Line") and frame.get("FileName"):
                chain.append((source_name(frame["FileName"], windows), frame["Line"]))
        yield tuple(chain)


def source_name(name, windows):
    """The name as the platform writes it.  A packaged build records its compilation folder as
    ".", which names need not repeat."""
    if windows:
        name = name.replace("/", "\\")
    return name.removeprefix("./").removeprefix(".\\")


def table(sites_and_chains):
    files, file_index = [], {}
    entries, chain_index = [], {}
    sites = []
    for address, chain in sites_and_chains:
        if not chain:
            continue
        if chain not in chain_index:
            chain_index[chain] = len(entries)
            for position, (file, line) in enumerate(chain):
                index = file_index.setdefault(file, len(files))
                if index == len(files):
                    files.append(file)
                last = LAST_ENTRY if position == len(chain) - 1 else 0
                entries.append((index | last, line))
        sites.append((address, chain_index[chain]))
    names = b"".join(file.encode() + b"\0" for file in files)
    offsets, at = [], 0
    for file in files:
        offsets.append(at)
        at += len(file.encode()) + 1
    sites_at = HEADER.size
    entries_at = sites_at + 8 * len(sites)
    files_at = entries_at + 8 * len(entries)
    names_at = files_at + 4 * len(files)
    body = b"".join(
        [
            b"".join(struct.pack("<II", *site) for site in sites),
            b"".join(struct.pack("<II", *entry) for entry in entries),
            b"".join(struct.pack("<I", names_at + offset) for offset in offsets),
            names,
        ]
    )
    size = HEADER.size + len(body)
    header = HEADER.pack(MAGIC, VERSION, size, len(sites), sites_at, entries_at, len(entries), files_at, len(files))
    return header + body


def make(module, output):
    base = image_base(module)
    sites = call_sites(module)
    with tempfile.TemporaryDirectory() as folder:
        readable = without_pdb(module, folder)
        found = list(zip((site - base for site in sites), chains(readable, sites, windows=readable != module)))
    data = table(found)
    with open(output + ".new", "wb") as file:
        file.write(data)
    os.replace(output + ".new", output)


def same_calls(module, other):
    first, second = call_sites(module), call_sites(other)
    first_base, second_base = image_base(module), image_base(other)
    if [s - first_base for s in first] != [s - second_base for s in second]:
        sys.exit(f"{other}: its call instructions moved from where {module} has them; its line table would not fit")


if __name__ == "__main__":
    match sys.argv[1:]:
        case ["make", module, output]:
            make(module, output)
        case ["same-calls", module, other]:
            same_calls(module, other)
        case _:
            sys.exit(__doc__)
