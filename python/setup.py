"""setup.py -- builds the extension module tovik._tovik.

The codec is built from this repository with its own CMake, as a static,
position-independent library inside setuptools' build folder, and linked into
the extension together with the C++ runtime, so an installed package needs
nothing but the C library and zlib, which every Linux system that runs Python
has. The extension itself is plain C over <tovik/c.h>.

The extension makes its results to size and has the codec fill them without
the GIL, which takes the full C API (PyUnicode_New): a wheel is built for one
Python version, as cpXY-cpXY.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import setuptools
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

# Older setuptools ignore pyproject.toml's [project] table and would make a
# package without a name.
if tuple(int(p) for p in setuptools.__version__.split(".")[:2]) < (61, 0):
    sys.exit(f"tovik: setuptools {setuptools.__version__} is too old to "
             "build this package; 61 or later is needed (pip does that "
             "without --no-build-isolation)")

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def repository_version():
    """The version in project(tovik VERSION x.y.z) of the top CMakeLists.txt."""
    cmakelists = ROOT / "CMakeLists.txt"
    try:
        text = cmakelists.read_text(encoding="utf-8")
    except OSError as e:
        sys.exit(f"tovik: {cmakelists} not found ({e.strerror}); the package "
                 "is built from a clone of the repository, as ./python")
    found = re.search(r"project\(\s*tovik\s+VERSION\s+(\d+\.\d+\.\d+)", text)
    if not found:
        sys.exit(f"tovik: no project(tovik VERSION x.y.z) in {cmakelists}")
    return found.group(1)


class BuildWithCodec(build_ext):
    """Builds the codec's static library first and links it into each
    extension."""

    def run(self):
        library = self.build_codec()
        for ext in self.extensions:
            if str(library) not in ext.extra_objects:
                ext.extra_objects.append(str(library))
                # A codec rebuilt since the last link makes the extension
                # out of date too.
                ext.depends.append(str(library))
        super().run()

    def build_codec(self):
        for tool in ("cmake", "c++"):
            if shutil.which(tool) is None:
                sys.exit(f"tovik: building the codec needs {tool} (on Debian: "
                         "apt-get install cmake g++ zlib1g-dev python3-dev)")
        build_dir = Path(self.build_temp).resolve() / "codec"
        lib_dir = build_dir / "lib"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            # Only the library: the repository's programs, tests and
            # benchmarks need packages a Python build does not.
            "-DTOVIK_BUILD_PROGRAMS=OFF",
            "-DTOVIK_BUILD_TESTS=OFF",
            "-DTOVIK_BUILD_BENCH=OFF",
            "-DTOVIK_INSTALL=OFF",
            # The library goes into a shared object.
            "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
            f"-DCMAKE_ARCHIVE_OUTPUT_DIRECTORY={lib_dir}",
        ]
        if shutil.which("ninja") and not (build_dir / "Makefile").exists():
            configure += ["-G", "Ninja"]
        jobs = self.parallel or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") \
            or os.cpu_count() or 1
        self.announce("tovik: building the codec in " + str(build_dir), 2)
        subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", str(build_dir), "--target",
                        "tovik_codec", "--parallel", str(jobs)], check=True)
        # The codec target's archive is named as installed: libtovik.a.
        library = lib_dir / "libtovik.a"
        if not library.is_file():
            sys.exit(f"tovik: the codec build made no {library}")
        return library


extension = Extension(
    "tovik._tovik",
    sources=["ext/_tovik.c"],
    depends=[str(ROOT / "include" / "tovik" / "c.h")],
    include_dirs=[str(ROOT / "include")],
    libraries=["z"],
    extra_compile_args=["-Wextra", "-Wno-missing-field-initializers"],
    extra_link_args=[
        # The codec is C++: its runtime goes in too, so the wheel does not
        # depend on the C++ runtime of the machine that installs it.
        "-static-libstdc++",
        "-static-libgcc",
        # PyInit__tovik is the only symbol the module shows; the codec's and
        # the runtime's stay inside and cannot clash with other modules'.
        f"-Wl,--version-script={HERE / 'ext' / 'exports.map'}",
    ],
    # Linked by the C++ compiler driver, which knows the C++ runtime's flags.
    language="c++",
)

setup(
    version=repository_version(),
    package_dir={"": "src"},
    packages=["tovik"],
    package_data={"tovik": ["py.typed", "*.pyi"]},
    zip_safe=False,
    ext_modules=[extension],
    cmdclass={"build_ext": BuildWithCodec},
)
