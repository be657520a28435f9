"""Misuses that the package's types must make `mypy --strict` report: each
line marked "error" and no other."""

import tovik

tovik.seal(1)  # error: int is no text
tovik.open(None)  # error: None is no sealed text
tovik.seal(b"x", b"raw key")  # error: a key is a tovik.Key
tovik.Key("a str")  # error: a key is made from bytes
sealed: str = tovik.seal_compressed(b"x")  # error: may be None
opened: bytes = tovik.open_compressed("x")  # error: may be None
text: str = tovik.open("x")  # error: opens to bytes
tovik.seal(b"x", secret=None)  # error: no such argument


class MyKey(tovik.Key):  # error: Key is final
    pass
