"""The package as a typed program uses it; `mypy --strict` must pass it."""

from typing import Optional

import tovik

key = tovik.Key(bytes.fromhex("00112233445566778899aabbccddeeff"))
sealed: str = tovik.seal("hello", key)
opened: bytes = tovik.open(sealed, key)
assert opened == b"hello"
assert tovik.open(tovik.seal(b"hello")) == b"hello"
assert tovik.seal(bytearray(b"hello")) == tovik.seal(memoryview(b"hello"))

compressed: Optional[str] = tovik.seal_compressed(b"abc" * 100, key=key)
if compressed is not None:
    back: Optional[bytes] = tovik.open_compressed(compressed, key=key)
    assert back == b"abc" * 100
    try:
        tovik.open_compressed(compressed, key, max_output=10)
        raise AssertionError("opened past max_output")
    except tovik.TooLargeError as error:
        assert isinstance(error, ValueError)
    assert tovik.open_compressed(
        compressed, max_output=tovik.DEFAULT_MAX_OUTPUT) is None
version: str = tovik.__version__
