# Types of the extension module, which the package re-exports.
from typing import final

# Any object with a contiguous buffer: bytes, bytearray, memoryview,
# array.array, mmap... all read where they lie.
from _typeshed import ReadableBuffer

__version__: str
DEFAULT_MAX_OUTPUT: int

class TooLargeError(ValueError): ...

@final
class Key:
    def __new__(cls, raw: ReadableBuffer) -> Key: ...

def seal(text: ReadableBuffer | str, key: Key | None = None) -> str: ...
def open(sealed: str | ReadableBuffer, key: Key | None = None) -> bytes: ...
def open_strict(sealed: str | ReadableBuffer, key: Key | None = None) -> bytes: ...
def seal_compressed(
    text: ReadableBuffer | str, key: Key | None = None
) -> str | None: ...
def open_compressed(
    sealed: str | ReadableBuffer,
    key: Key | None = None,
    max_output: int = ...,
) -> bytes | None: ...
