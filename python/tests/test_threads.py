"""Calls from several threads at once, and what the GIL and memory see of a
long call."""

import threading
import time
import tracemalloc
from concurrent.futures import ThreadPoolExecutor
from typing import List, Optional, Tuple

import tovik
from support import raw_key

MIB = 1 << 20


def texts(count: int, length: int) -> List[bytes]:
    return [bytes([i + 1]) * 7 + bytes(range(256)) * (length // 256)
            for i in range(count)]


def test_four_threads_agree_with_one() -> None:
    shared = tovik.Key(raw_key(16))
    work: List[Tuple[bytes, Optional[tovik.Key]]] = [
        (text, key) for text in texts(4, MIB) for key in (None, shared)]

    def round_trip(item: Tuple[bytes, Optional[tovik.Key]]) -> Tuple[
            str, bytes, Optional[str]]:
        text, key = item
        sealed = tovik.seal(text, key)
        return sealed, tovik.open(sealed, key), tovik.seal_compressed(text, key)

    alone = [round_trip(item) for item in work]
    with ThreadPoolExecutor(max_workers=4) as pool:
        for _ in range(3):
            assert list(pool.map(round_trip, work)) == alone
    for (text, _), (_, opened, _) in zip(work, alone):
        assert opened == text


def test_a_long_call_lets_other_threads_run() -> None:
    # While one thread seals 32 MiB, this one keeps noting the time. Holding
    # the GIL through the call would leave no note in its middle half.
    text = bytes(range(256)) * (32 * MIB // 256)
    span: List[float] = []

    def seal() -> None:
        span.append(time.perf_counter())
        tovik.seal(text)
        span.append(time.perf_counter())

    worker = threading.Thread(target=seal)
    notes: List[float] = []
    worker.start()
    while worker.is_alive():
        notes.append(time.perf_counter())
    worker.join()
    start, end = span
    quarter = (end - start) / 4
    inside = [t for t in notes if start + quarter < t < end - quarter]
    assert inside, f"no other thread ran during a {end - start:.3f} s call"


def test_a_long_input_is_not_copied() -> None:
    # A copy of the input would be traced beside the result; the result is
    # made once, from the codec's output, so each call's peak is about its
    # size.
    text = bytearray(b"x" * (8 * MIB))
    sealed_bytes = bytearray(tovik.seal(text).encode("ascii"))
    tracemalloc.start()
    try:
        sealed = tovik.seal(text)
        _, seal_peak = tracemalloc.get_traced_memory()
        tracemalloc.reset_peak()
        before_open, _ = tracemalloc.get_traced_memory()
        opened = tovik.open(sealed_bytes)
        _, open_peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert opened == text
    assert len(sealed) <= seal_peak < len(sealed) + len(text) // 2
    open_peak -= before_open
    assert len(opened) <= open_peak < len(opened) + len(sealed_bytes) // 2
