"""What the functions and Key refuse, and how."""

from typing import Any, Callable

import pytest

import tovik

FUNCTIONS = [tovik.seal, tovik.open, tovik.open_strict, tovik.seal_compressed,
             tovik.open_compressed]


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
@pytest.mark.parametrize("bad", [None, 8, 1.5, ["text"], object()],
                         ids=["None", "int", "float", "list", "object"])
def test_input_that_is_not_str_or_bytes_like_is_a_type_error(
        function: Callable[..., Any], bad: object) -> None:
    with pytest.raises(TypeError, match=f"{function.__name__}\\(\\) argument"):
        function(bad)


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
@pytest.mark.parametrize("bad", [b"12345678", "12345678", 8],
                         ids=["bytes", "str", "int"])
def test_a_key_that_is_not_a_key_is_a_type_error(
        function: Callable[..., Any], bad: object) -> None:
    with pytest.raises(TypeError, match="tovik.Key or None"):
        function(b"text", bad)
    with pytest.raises(TypeError, match="tovik.Key or None"):
        function(b"text", key=bad)


@pytest.mark.parametrize("raw", ["12345678", 8, None, [1, 2, 3, 4]],
                         ids=["str", "int", "None", "list"])
def test_a_key_from_anything_but_bytes_is_a_type_error(raw: object) -> None:
    with pytest.raises(TypeError):
        tovik.Key(raw)


@pytest.mark.parametrize("length", [0, 3, 57, 1000])
def test_a_key_outside_4_to_56_bytes_is_a_value_error(length: int) -> None:
    with pytest.raises(ValueError, match="4 to 56 bytes"):
        tovik.Key(bytes(length))


@pytest.mark.parametrize("raw", [bytes(4), bytearray(56),
                                 memoryview(bytes(20))[2:18]],
                         ids=["4 bytes", "56 bytes bytearray",
                              "16 bytes memoryview"])
def test_keys_of_4_to_56_bytes_from_any_bytes_like(raw: Any) -> None:
    assert tovik.open(tovik.seal(b"hello", tovik.Key(raw)),
                      tovik.Key(raw)) == b"hello"


def test_arguments_by_keyword_and_their_count() -> None:
    key = tovik.Key(bytes(8))
    sealed = tovik.seal(text=b"hello", key=key)
    assert tovik.open(sealed=sealed, key=key) == b"hello"
    assert tovik.Key(raw=bytes(8)) is not None
    with pytest.raises(TypeError):
        tovik.seal()
    with pytest.raises(TypeError):
        tovik.seal(b"a", None, None)
    with pytest.raises(TypeError):
        tovik.seal(b"a", secret=key)


@pytest.mark.parametrize("bad, error", [("1", TypeError), (1.5, TypeError),
                                        (None, TypeError), (-1, ValueError)],
                         ids=["str", "float", "None", "negative"])
def test_max_output_is_a_count_of_bytes(bad: object, error: type) -> None:
    sealed = tovik.seal_compressed(b"abc" * 100)
    with pytest.raises(error):
        tovik.open_compressed(sealed, max_output=bad)


def test_only_open_compressed_takes_max_output() -> None:
    for function in (tovik.seal, tovik.open, tovik.open_strict,
                     tovik.seal_compressed):
        with pytest.raises(TypeError):
            function(b"text", max_output=10)


def test_key_is_final() -> None:
    with pytest.raises(TypeError):
        type("MyKey", (tovik.Key,), {})
