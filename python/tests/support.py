"""support.py -- shared pieces of the package's tests: the repository's own
settings, an independent reference for sealing, the keys the tables use, and
the tovik command."""

import base64
import hashlib
import os
import re
import shutil
import subprocess
from pathlib import Path
from typing import List, Optional

from Cryptodome.Cipher import Blowfish

ROOT = Path(__file__).resolve().parents[2]


# The default of TOVIK_CIPHER_KEY: set(TOVIK_CIPHER_KEY "hex" CACHE ...), or
# a default variable that it takes its value from.
KEY_SETTING = re.compile(
    r'set\(\s*TOVIK_(?:DEFAULT_)?CIPHER_KEY\s+"?([0-9A-Fa-f]{16})"?[\s)]')


def builtin_key() -> bytes:
    """The built-in key as the build sets it by default, from the set() that
    holds it in cmake/."""
    for path in sorted((ROOT / "cmake").glob("*.cmake")):
        found = KEY_SETTING.search(path.read_text())
        if found:
            return bytes.fromhex(found.group(1))
    raise AssertionError("no default cipher key set in cmake/*.cmake")


def repository_version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*tovik\s+VERSION\s+(\d+\.\d+\.\d+)", text)
    assert found, "no project(tovik VERSION ...) in CMakeLists.txt"
    return found.group(1)


def raw_key(length: int) -> bytes:
    """A fixed key of |length| bytes with no repeating pattern."""
    stream = hashlib.sha512(b"tovik test key %d" % length).digest()
    return stream[:length]


# The key lengths the tables run under: None is the built-in key.
KEY_LENGTHS = [None, 4, 8, 16, 56]


def key_bytes(length: Optional[int]) -> bytes:
    return builtin_key() if length is None else raw_key(length)


def reference_seal(text: bytes, key: bytes) -> str:
    """Blowfish ECB over the text completed with zero bytes to whole blocks,
    then Base64."""
    filled = text + bytes(-len(text) % 8)
    enciphered = Blowfish.new(key, Blowfish.MODE_ECB).encrypt(filled)
    return base64.b64encode(enciphered).decode("ascii")


def reference_open(sealed: str, key: bytes) -> bytes:
    """The deciphered bytes without the zero fill: the zero bytes at the end,
    7 at most, since the first byte of the last block is always the text's."""
    opened = Blowfish.new(key, Blowfish.MODE_ECB).decrypt(
        base64.b64decode(sealed))
    keep = max(len(opened) - 7, 0)
    return opened[:keep] + opened[keep:].rstrip(b"\0")


def tovik_command() -> Optional[str]:
    """The tovik command: $TOVIK_COMMAND, else the one a native build left
    in build/bin."""
    named = os.environ.get("TOVIK_COMMAND")
    if named:
        return named
    built = ROOT / "build" / "bin" / "tovik"
    return str(built) if built.is_file() else shutil.which("tovik")


def run_command(command: str, args: List[str], stdin: bytes) -> bytes:
    """Standard output of the tovik command run with |args|; it must
    succeed."""
    done = subprocess.run([command, *args], input=stdin, capture_output=True,
                          check=False)
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    return done.stdout
