"""What the build asks of pyproject.toml, the one place that says it.

    python tools/pyproject.py requirements   what the venv needs to build and run (make builds
                                             without isolation): build-system.requires and
                                             project.dependencies
    python tools/pyproject.py test-requirements  what the tests need: project.dependencies and
                                             the test dependency group
    python tools/pyproject.py version        the project's version
"""

import pathlib
import sys
import tomllib

PYPROJECT = tomllib.loads((pathlib.Path(__file__).resolve().parent.parent / "pyproject.toml").read_text())

if __name__ == "__main__":
    match sys.argv[1:]:
        case ["requirements"]:
            print(*PYPROJECT["build-system"]["requires"], *PYPROJECT["project"]["dependencies"])
        case ["test-requirements"]:
            print(*PYPROJECT["project"]["dependencies"], *PYPROJECT["dependency-groups"]["test"])
        case ["version"]:
            print(PYPROJECT["project"]["version"])
        case _:
            sys.exit(__doc__)
