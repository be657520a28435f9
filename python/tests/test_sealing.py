"""Sealing and opening, plain and compressed, against an independent
reference and the tovik command, under the built-in key and keys of every
size class."""

import hashlib
import inspect
from array import array
from pathlib import Path
from typing import Dict, Optional

import pytest

import tovik
from support import (KEY_LENGTHS, builtin_key, key_bytes, raw_key,
                     reference_open, reference_seal, run_command)


def noise(length: int) -> bytes:
    """|length| bytes that do not compress."""
    out = bytearray()
    counter = 0
    while len(out) < length:
        out += hashlib.sha256(counter.to_bytes(8, "little")).digest()
        counter += 1
    return bytes(out[:length])


# Texts and what each exercises: the block boundary, the zero fill (opening
# drops trailing zero bytes, 7 at most: a fill never takes a whole block), and
# inputs long enough for the vector paths and for the call to run without the
# GIL.
TEXTS: Dict[str, bytes] = {
    "empty": b"",
    "one byte": b"a",
    "one short of a block": b"1234567",
    "one block": b"12345678",
    "one over a block": b"123456789",
    "ends in zero bytes": b"abc\0\0",
    "a block of zeros at the end": b"abcdefg" + bytes(9),
    "binary": noise(1000),
    "long": noise(100_003),
}


def key_id(length: Optional[int]) -> str:
    return "builtin" if length is None else f"key{length}"


def make_key(length: Optional[int]) -> Optional[tovik.Key]:
    return None if length is None else tovik.Key(raw_key(length))


@pytest.mark.parametrize("length", KEY_LENGTHS, ids=key_id)
@pytest.mark.parametrize("text", TEXTS.values(), ids=TEXTS.keys())
def test_seal_and_open_agree_with_the_reference(text: bytes,
                                                length: Optional[int]) -> None:
    raw = key_bytes(length)
    key = make_key(length)
    sealed = tovik.seal(text, key)
    assert sealed == reference_seal(text, raw)
    assert tovik.open(sealed, key) == reference_open(sealed, raw)


def test_the_builtin_key_is_the_default() -> None:
    text = TEXTS["binary"]
    by_default = tovik.seal(text)
    assert tovik.seal(text, None) == by_default
    assert tovik.seal(text, key=tovik.Key(builtin_key())) == by_default
    assert tovik.seal(text, tovik.Key(raw_key(8))) != by_default


@pytest.mark.parametrize("length", KEY_LENGTHS, ids=key_id)
def test_seal_agrees_with_the_command(command: str, tmp_path: Path,
                                      length: Optional[int]) -> None:
    args = []
    if length is not None:
        key_file = tmp_path / "key.hex"
        key_file.write_text(raw_key(length).hex() + "\n")
        args = ["--key-file", str(key_file)]
    for name in ("one byte", "one block", "ends in zero bytes", "long"):
        text = TEXTS[name]
        out = run_command(command, ["seal", *args], text)
        assert out.decode("ascii").rstrip("\n") == tovik.seal(
            text, make_key(length)), name


def test_seal_compressed_agrees_with_the_command(command: str) -> None:
    text = b"a line that repeats\n" * 200
    out = run_command(command, ["seal", "--compress"], text)
    assert out.decode("ascii").rstrip("\n") == tovik.seal_compressed(text)


@pytest.mark.parametrize("length", KEY_LENGTHS, ids=key_id)
def test_compressed_pair_gives_back_the_exact_text(
        length: Optional[int]) -> None:
    # Trailing zero bytes survive: the compressed stream knows its length.
    text = b"zero bytes at the end stay\0\0\0" * 40
    key = make_key(length)
    sealed = tovik.seal_compressed(text, key)
    assert sealed is not None
    assert len(sealed) < len(tovik.seal(text, key))
    assert tovik.open_compressed(sealed, key) == text


@pytest.mark.parametrize("text", [b"", b"ab", noise(4096)],
                         ids=["empty", "short", "incompressible"])
def test_seal_compressed_gives_none_when_nothing_is_saved(text: bytes) -> None:
    assert tovik.seal_compressed(text) is None


def test_open_compressed_gives_none_for_what_is_no_compressed_stream() -> None:
    text = b"a line that repeats\n" * 200
    sealed = tovik.seal_compressed(text)
    assert sealed is not None
    # A character in the middle changed, keeping valid Base64.
    middle = len(sealed) // 2
    damaged = (sealed[:middle] + ("A" if sealed[middle] != "A" else "B") +
               sealed[middle + 1:])
    cases = {
        "sealed by seal()": tovik.seal(text),
        "cut short": sealed[:len(sealed) // 2 // 4 * 4],
        "damaged": damaged,
        "under another key": tovik.seal_compressed(text, tovik.Key(raw_key(16))),
    }
    for name, case in cases.items():
        assert case is not None
        assert tovik.open_compressed(case) is None, name
    assert tovik.open_compressed("") == b""


def test_open_strict_opens_only_a_well_formed_sealed_text() -> None:
    text = b"a text long enough that base64 wraps it at 76 columns, twice over"
    key = tovik.Key(raw_key(16))
    sealed = tovik.seal(text, key)
    assert tovik.open_strict(sealed, key) == text
    assert tovik.open_strict(sealed.encode(), key=key) == text
    assert tovik.open_strict("") == b""
    wrapped = "\n".join(sealed[i:i + 76] for i in range(0, len(sealed), 76))
    # Each refusal names the rule it breaks; open() takes them all.
    cases = {
        "line-wrapped": (wrapped + "\n", "line break"),
        "a character outside Base64": (sealed[:-5] + "*" + sealed[-4:],
                                       "outside the Base64 alphabet"),
        "cut by one digit": (sealed[:-1], "multiple of 4"),
        "not whole blocks": (sealed[:-4], "8-byte blocks"),
        "'=' inside": ("AA==" + sealed, "before its end"),
    }
    for name, (damaged, reason) in cases.items():
        refusal = f"open_strict\\(\\): not a sealed text: .*{reason}"
        with pytest.raises(ValueError, match=refusal):
            tovik.open_strict(damaged, key)
        assert isinstance(tovik.open(damaged, key), bytes), name


def test_open_compressed_keeps_to_max_output() -> None:
    # 10 MiB of zero bytes sealed in about 14 KB: the expansion a limit is for.
    size = 10 << 20
    zeros = bytes(size)
    sealed = tovik.seal_compressed(zeros)
    assert sealed is not None and len(sealed) < size // 500
    for limit in (size, size + 1, tovik.DEFAULT_MAX_OUTPUT):
        assert tovik.open_compressed(sealed, max_output=limit) == zeros, limit
    assert tovik.open_compressed(sealed) == zeros
    for limit in (size - 1, size // 2, 0):
        with pytest.raises(tovik.TooLargeError,
                           match=r"open_compressed\(\): .* max_output"):
            tovik.open_compressed(sealed, None, limit)
    # A ValueError, as every refusal of a value is; a text that is no
    # compressed stream is still None under a limit.
    assert issubclass(tovik.TooLargeError, ValueError)
    assert tovik.open_compressed(tovik.seal(zeros[:100]), max_output=0) is None
    # The signature says the default the extension applies.
    default = inspect.signature(tovik.open_compressed).parameters["max_output"]
    assert default.default == tovik.DEFAULT_MAX_OUTPUT


def test_every_bytes_like_input_reads_the_same() -> None:
    text = "grüße aus der Küche ✓ " * 300
    data = text.encode("utf-8")
    padded = b"<<" + data + b">>"
    forms = {
        "str": text,
        "bytes": data,
        "bytearray": bytearray(data),
        "memoryview slice": memoryview(padded)[2:-2],
        "array": array("B", data),
    }
    sealed = tovik.seal(data)
    compressed = tovik.seal_compressed(data)
    assert compressed is not None
    for name, form in forms.items():
        assert tovik.seal(form) == sealed, name
        assert tovik.seal_compressed(form) == compressed, name
    sealed_forms = {
        "str": sealed,
        "bytes": sealed.encode("ascii"),
        "bytearray": bytearray(sealed.encode("ascii")),
        "memoryview": memoryview(sealed.encode("ascii")),
    }
    for name, form in sealed_forms.items():
        assert tovik.open(form) == data, name
    assert tovik.open_compressed(bytearray(compressed.encode())) == data


def test_a_str_with_a_lone_surrogate_has_no_utf8_to_seal() -> None:
    with pytest.raises(UnicodeEncodeError):
        tovik.seal("ab\ud800")
