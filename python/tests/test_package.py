"""The package as installed: its version, its types, and what its extension
module needs from the system and shows to it."""

import importlib.metadata
import os
import re
import subprocess
import sys
from pathlib import Path
from typing import Dict, List, Set

import pytest

import tovik
import tovik._tovik
from support import repository_version

HERE = Path(__file__).resolve().parent
EXTENSION = Path(tovik._tovik.__file__)


def test_version_is_the_repository_version() -> None:
    assert tovik.__version__ == repository_version()
    assert importlib.metadata.version("tovik") == tovik.__version__


def test_types_ship_with_the_package() -> None:
    package = Path(tovik.__file__).parent
    assert (package / "py.typed").is_file()
    assert (package / "_tovik.pyi").is_file()


@pytest.fixture(scope="module")
def mypy_cache(tmp_path_factory: pytest.TempPathFactory) -> Dict[str, str]:
    """An environment whose mypy cache the module's runs share, so that the
    standard library's types are read once."""
    cache = tmp_path_factory.mktemp("mypy-cache")
    return {**os.environ, "MYPY_CACHE_DIR": str(cache)}


def run(env: Dict[str, str], *args: str) -> "subprocess.CompletedProcess[str]":
    # From the tests' folder with the interpreter under test, so mypy finds
    # the installed package's types.
    return subprocess.run([sys.executable, "-m", *args], cwd=HERE, env=env,
                          capture_output=True, text=True, check=False)


def test_typed_usage_passes_mypy_strict_and_runs(
        mypy_cache: Dict[str, str]) -> None:
    done = run(mypy_cache, "mypy", "--strict", "typed_usage.py")
    assert done.returncode == 0, done.stdout + done.stderr
    subprocess.run([sys.executable, str(HERE / "typed_usage.py")], check=True)


def test_mypy_strict_reports_each_misuse(mypy_cache: Dict[str, str]) -> None:
    source = (HERE / "typed_misuse.py").read_text().splitlines()
    marked = {n for n, line in enumerate(source, 1) if "# error" in line}
    done = run(mypy_cache, "mypy", "--strict", "typed_misuse.py")
    reported = {int(m.group(1)) for m in re.finditer(
        r"^typed_misuse\.py:(\d+): error:", done.stdout, re.MULTILINE)}
    assert reported == marked, done.stdout + done.stderr


def test_stubs_match_the_extension(mypy_cache: Dict[str, str]) -> None:
    done = run(mypy_cache, "mypy.stubtest", "tovik")
    assert done.returncode == 0, done.stdout + done.stderr


def readelf(*args: str) -> List[str]:
    return subprocess.run(["readelf", "--wide", *args, str(EXTENSION)],
                          capture_output=True, text=True,
                          check=True).stdout.splitlines()


def test_extension_needs_only_the_c_library_and_zlib() -> None:
    needed: Set[str] = set()
    for line in readelf("--dynamic"):
        found = re.search(r"\(NEEDED\).*\[(.+)\]", line)
        if found:
            needed.add(found.group(1))
    allowed = {"libc.so.6", "libm.so.6", "libz.so.1"}
    others = {n for n in needed
              if n not in allowed and not n.startswith("ld-linux")}
    assert "libz.so.1" in needed
    assert not others, f"the extension needs {sorted(others)}"


def test_extension_shows_only_its_entry_point() -> None:
    defined = set()
    for line in readelf("--dyn-syms"):
        fields = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if (len(fields) >= 8 and fields[0].rstrip(":").isdigit()
                and fields[6] != "UND" and fields[4] != "LOCAL"):
            defined.add(fields[7].split("@")[0])
    assert defined == {"PyInit__tovik"}
