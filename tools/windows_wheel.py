"""Writes the Windows x64 wheel: the three modules from a CMake install folder,
the Python package and its stubs from src/vantrel, and the metadata from pyproject.toml.

    python tools/windows_wheel.py <cmake install folder> <output folder>

scikit-build-core builds for the interpreter that runs it, so the cross-built modules are packed
here instead.  Entries are sorted and dated 1980, so one build gives one wheel.
"""

import base64
import hashlib
import pathlib
import string
import sys
import zipfile

from pyproject import PYPROJECT

ROOT = pathlib.Path(__file__).resolve().parent.parent
TAG = "cp313-cp313-win_amd64"


def metadata(project, readme):
    lines = [
        "Metadata-Version: 2.4",
        f"Name: {project['name']}",
        f"Version: {project['version']}",
        f"Summary: {project['description']}",
        *(f"Author: {author['name']}" for author in project["authors"]),
        f"License-Expression: {project['license']}",
        *(f"License-File: {name}" for name in project["license-files"]),
        *(f"Classifier: {classifier}" for classifier in project["classifiers"]),
        f"Requires-Python: {project['requires-python']}",
        *(f"Requires-Dist: {requirement}" for requirement in project["dependencies"]),
        "Description-Content-Type: text/markdown",
    ]
    return "\n".join(lines) + "\n\n" + readme


def contents(installed):
    """Each file of the wheel, by its name in the wheel."""
    project = PYPROJECT["project"]
    package = ROOT / "src" / "vantrel"
    files = {
        f"vantrel/{path.relative_to(package).as_posix()}": path.read_bytes()
        for path in package.rglob("*")
        if path.is_file() and "__pycache__" not in path.parts
    }
    # What scikit-build-core writes into the package at build time.
    for generated in PYPROJECT["tool"]["scikit-build"].get("generate", []):
        files[generated["path"]] = string.Template(generated["template"]).substitute(project).encode()
    modules = [path for path in installed.rglob("*") if path.suffix == ".pyd"]
    assert len(modules) == 3, f"expected three modules in {installed}: {modules}"
    files.update({path.relative_to(installed).as_posix(): path.read_bytes() for path in modules})
    info = f"{project['name']}-{project['version']}.dist-info"
    for name in project["license-files"]:
        files[f"{info}/licenses/{name}"] = (ROOT / name).read_bytes()
    files[f"{info}/METADATA"] = metadata(project, (ROOT / project["readme"]).read_text()).encode()
    files[f"{info}/WHEEL"] = (
        f"Wheel-Version: 1.0\nGenerator: vantrel tools/windows_wheel.py\nRoot-Is-Purelib: false\nTag: {TAG}\n"
    ).encode()
    return info, files


def record(info, files):
    def digest(data):
        return base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()

    rows = [f"{name},sha256={digest(data)},{len(data)}" for name, data in sorted(files.items())]
    return "\n".join([*rows, f"{info}/RECORD,,"]) + "\n"


def main(installed, output):
    project = PYPROJECT["project"]
    info, files = contents(pathlib.Path(installed))
    files[f"{info}/RECORD"] = record(info, files).encode()
    wheel = pathlib.Path(output) / f"{project['name']}-{project['version']}-{TAG}.whl"
    wheel.parent.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(wheel, "w", zipfile.ZIP_DEFLATED) as archive:
        # RECORD last, as installers expect.
        for name in sorted(files, key=lambda name: (name.endswith("/RECORD"), name)):
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = 0o644 << 16
            archive.writestr(entry, files[name], zipfile.ZIP_DEFLATED)
    print(wheel)


if __name__ == "__main__":
    main(*sys.argv[1:])
