"""tovik -- seal and open texts as Tovik pages do.

    sealed = tovik.seal("hello")            # 'VFOppHCOAxU=' under the built-in key
    tovik.open(sealed)                      # b'hello'
    key = tovik.Key(bytes.fromhex("..."))   # 4 to 56 bytes; made once, shared
    tovik.seal(b"hello", key)

open_strict() opens only a well-formed sealed text and raises ValueError,
naming the rule broken, for anything else (a line-wrapped text among them).

seal_compressed() and open_compressed() are the compress-then-seal pair; they
return None where the text does not compress or does not open to a complete
compressed stream. open_compressed() opens to at most max_output bytes
(DEFAULT_MAX_OUTPUT, 256 MiB, unless given) and raises TooLargeError, a
ValueError, for a text that would open to more. Every function may be called
from any number of threads; long inputs are worked on without the GIL.
"""

from ._tovik import DEFAULT_MAX_OUTPUT as DEFAULT_MAX_OUTPUT
from ._tovik import Key as Key
from ._tovik import TooLargeError as TooLargeError
from ._tovik import __version__ as __version__
from ._tovik import open as open
from ._tovik import open_compressed as open_compressed
from ._tovik import open_strict as open_strict
from ._tovik import seal as seal
from ._tovik import seal_compressed as seal_compressed

__all__ = ["DEFAULT_MAX_OUTPUT", "Key", "TooLargeError", "open",
           "open_compressed", "open_strict", "seal", "seal_compressed"]
