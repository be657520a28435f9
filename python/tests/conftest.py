"""Fixtures of the package's tests."""

import pytest

from support import tovik_command


@pytest.fixture(scope="session")
def command() -> str:
    found = tovik_command()
    if found is None:
        pytest.skip("no tovik command: build it or set TOVIK_COMMAND")
    return found

