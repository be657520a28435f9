"""bench.py -- the Python package against pycryptodome and base64 doing the
same work (the cipher object made once): seal and open on 64 bytes, 4 KiB and
1 MiB, each pair checked for equal output first; then 4 threads sealing 1 MiB
texts against one thread sealing the same texts in turn. Prints a markdown
report on standard output.

    python bench.py [--command TEXT] [--runs N] [--min-time SECONDS]

Run by `scripts/bench python`, which writes bench/results-python.md. The long
texts are timed again in a child process with glibc told to keep freed
memory.
"""

import argparse
import base64
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path
from typing import Callable, List, Sequence, Tuple

import Cryptodome
from Cryptodome.Cipher import Blowfish

import tovik

ROOT = Path(__file__).resolve().parents[2]
# The built-in key as the build sets it, read as the package's tests read it.
sys.path.insert(0, str(ROOT / "python" / "tests"))
from support import builtin_key  # noqa: E402
SIZES = [64, 4096, 1 << 20]
THREADS = 4
# What the package must reach against the reference: at 64 bytes, at 1 MiB,
# and 4 threads against one.
TARGET_SHORT, TARGET_LONG, TARGET_THREADS = 2.0, 5.0, 1.5
# glibc settings that keep freed memory in the process instead of handing the
# heap's top back after every long call (both: setting only the trim threshold
# turns off glibc's own adjustment of the other).
KEPT_HEAP = ("glibc.malloc.mmap_threshold=33554432:"
             "glibc.malloc.trim_threshold=268435456")


class Reference:
    """Sealing and opening with pycryptodome's Blowfish and base64."""

    def __init__(self, key: bytes) -> None:
        self.cipher = Blowfish.new(key, Blowfish.MODE_ECB)

    def seal(self, text: bytes) -> str:
        filled = text + bytes(-len(text) % 8)
        return base64.b64encode(self.cipher.encrypt(filled)).decode("ascii")

    def open(self, sealed: str) -> bytes:
        opened = self.cipher.decrypt(base64.b64decode(sealed))
        # The zero fill: up to 7 zero bytes at the end.
        end = len(opened)
        floor = max(end - 7, 0)
        while end > floor and opened[end - 1] == 0:
            end -= 1
        return opened[:end]


def text_of(size: int, seed: int = 0) -> bytes:
    """|size| bytes of text that do not end in a zero byte."""
    pattern = bytes((seed + i * 7) % 255 + 1 for i in range(256))
    return (pattern * (size // 256 + 1))[:size]


def time_per_call(call: Callable[[], object], runs: int,
                  min_time: float) -> float:
    """Median over |runs| runs of the CPU seconds one call takes; each run
    makes enough calls to last |min_time| seconds. CPU time, so that other
    work on the machine counts less."""
    number = 1
    while True:
        start = time.process_time()
        for _ in range(number):
            call()
        elapsed = time.process_time() - start
        if elapsed >= min_time / 4:
            break
        number *= 4
    number = max(1, int(number * min_time / elapsed))
    samples = []
    for _ in range(runs):
        start = time.process_time()
        for _ in range(number):
            call()
        samples.append((time.process_time() - start) / number)
    return statistics.median(samples)


def seal_in_threads(texts: Sequence[bytes], rounds: int,
                    work_on: Callable[[bytes], object] = tovik.seal
                    ) -> Tuple[float, float]:
    """Wall and CPU seconds for one thread per text, started together, each
    working on its text |rounds| times."""
    barrier = threading.Barrier(len(texts) + 1)

    def work(text: bytes) -> None:
        barrier.wait()
        for _ in range(rounds):
            work_on(text)

    threads = [threading.Thread(target=work, args=(t,)) for t in texts]
    for thread in threads:
        thread.start()
    barrier.wait()
    start, cpu_start = time.perf_counter(), time.process_time()
    for thread in threads:
        thread.join()
    return time.perf_counter() - start, time.process_time() - cpu_start


def seal_in_turn(texts: Sequence[bytes], rounds: int,
                 work_on: Callable[[bytes], object] = tovik.seal
                 ) -> Tuple[float, float]:
    start, cpu_start = time.perf_counter(), time.process_time()
    for text in texts:
        for _ in range(rounds):
            work_on(text)
    return time.perf_counter() - start, time.process_time() - cpu_start


def fmt_time(seconds: float) -> str:
    if seconds < 1e-3:
        return f"{seconds * 1e6:.2f} µs"
    return f"{seconds * 1e3:.2f} ms"


def compare(sizes: Sequence[int], runs: int,
            min_time: float) -> List[Tuple[str, int, float, float]]:
    """(operation, size, tovik's time, the reference's time) for seal and
    open at each size, once their outputs are checked equal."""
    reference = Reference(builtin_key())
    rows: List[Tuple[str, int, float, float]] = []
    for size in sizes:
        text = text_of(size)
        sealed = tovik.seal(text)
        if sealed != reference.seal(text):
            sys.exit(f"bench: tovik.seal and the reference differ at {size} bytes")
        if tovik.open(sealed) != text or reference.open(sealed) != text:
            sys.exit(f"bench: tovik.open and the reference differ at {size} bytes")
        rows.append(("seal", size,
                     time_per_call(lambda: tovik.seal(text), runs, min_time),
                     time_per_call(lambda: reference.seal(text), runs,
                                   min_time)))
        rows.append(("open", size,
                     time_per_call(lambda: tovik.open(sealed), runs, min_time),
                     time_per_call(lambda: reference.open(sealed), runs,
                                   min_time)))
    return rows


def table(rows: Sequence[Tuple[str, int, float, float]]) -> List[str]:
    out = ["| operation | size | tovik | MB/s | pycryptodome + base64 "
           "| MB/s | tovik's speed-up |",
           "|---|---:|---:|---:|---:|---:|---:|"]
    for op, size, ours, theirs in rows:
        out.append(f"| {op} | {size} | {fmt_time(ours)} | "
                   f"{size / ours / 1e6:.0f} | {fmt_time(theirs)} | "
                   f"{size / theirs / 1e6:.0f} | {theirs / ours:.1f}× |")
    return out


def verdict(value: float, target: float) -> str:
    return "met" if value >= target else "**not met**"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--command", default="python bench/python/bench.py")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.3)
    parser.add_argument("--sizes", type=int, nargs="+", default=SIZES)
    parser.add_argument("--rows-only", action="store_true",
                        help="print the comparison's rows as JSON")
    args = parser.parse_args()

    if args.rows_only:
        json.dump(compare(args.sizes, args.runs, args.min_time), sys.stdout)
        return

    load_before = os.getloadavg()
    started = datetime.datetime.now(datetime.timezone.utc)
    rows = compare(SIZES, args.runs, args.min_time)
    # The long texts again in a process of their own with the heap kept.
    kept = subprocess.run(
        [sys.executable, __file__, "--rows-only", "--sizes", str(SIZES[-1]),
         "--runs", str(args.runs), "--min-time", str(args.min_time)],
        env={**os.environ, "GLIBC_TUNABLES": KEPT_HEAP}, check=True,
        capture_output=True, text=True).stdout
    kept_rows = [tuple(row) for row in json.loads(kept)]

    texts = [text_of(1 << 20, seed) for seed in range(THREADS)]
    rounds = 16
    one, four = [], []
    for _ in range(args.runs):
        one.append(seal_in_turn(texts, rounds))
        four.append(seal_in_threads(texts, rounds))
    # The run of median wall time, with the CPU time it took.
    one_time, one_cpu = sorted(one)[len(one) // 2]
    four_time, four_cpu = sorted(four)[len(four) // 2]
    load_after = os.getloadavg()

    def loads(values: Tuple[float, float, float]) -> str:
        return ", ".join(f"{v:.2f}" for v in values)

    out = []
    out.append(f"Measured {started.isoformat(timespec='seconds')} on "
               f"{os.cpu_count()} CPUs; load average before "
               f"{loads(load_before)}, after {loads(load_after)}.")
    python = Path(sys.executable)
    if python.is_relative_to(ROOT):
        python = python.relative_to(ROOT)
    out.append(f"Command: `{args.command}`. Python {platform.python_version()} "
               f"({python}), tovik {tovik.__version__}, pycryptodome "
               f"{Cryptodome.__version__}.")
    out.append("")
    out.append("CPU time per call under the built-in key, median of "
               f"{args.runs} runs of at least {args.min_time} s; MB/s are "
               "10^6 bytes of the text per second. The reference is "
               "pycryptodome's Blowfish (cipher made once) and `base64`, "
               "with the zero fill added and dropped in Python.")
    out.append("")
    out += table(rows)
    out.append("")
    out.append("The long texts again, in a process started with "
               f"`GLIBC_TUNABLES={KEPT_HEAP}`, which keeps freed memory "
               "instead of giving the heap's top back to the system after "
               "each call (so each call's buffers are not faulted in anew):")
    out.append("")
    out += table(kept_rows)
    out.append("")
    total_mb = THREADS * rounds * (1 << 20) / 1e6
    out.append(f"Threads: {THREADS} texts of 1 MiB each sealed {rounds} times, "
               f"by {THREADS} threads at once against one thread in turn "
               f"(the run of median wall time of {args.runs}). CPU/wall is the "
               "process's CPU time over the wall time: how many cores it kept "
               "busy.")
    out.append("")
    out.append("| threads | wall time | MB/s | CPU/wall |")
    out.append("|---:|---:|---:|---:|")
    out.append(f"| 1 | {fmt_time(one_time)} | {total_mb / one_time:.0f} | "
               f"{one_cpu / one_time:.2f} |")
    out.append(f"| {THREADS} | {fmt_time(four_time)} | "
               f"{total_mb / four_time:.0f} | {four_cpu / four_time:.2f} |")

    out.append("")
    short = min(theirs / ours for _, size, ours, theirs in rows
                if size == SIZES[0])
    long = min(theirs / ours for _, size, ours, theirs in rows
               if size == SIZES[-1])
    threads = one_time / four_time
    out.append("Targets:")
    out.append(f"- at 64 bytes at least {TARGET_SHORT:g}× the reference: "
               f"{short:.1f}× (the lower of seal and open), "
               f"{verdict(short, TARGET_SHORT)}")
    out.append(f"- at 1 MiB at least {TARGET_LONG:g}×: {long:.1f}×, "
               f"{verdict(long, TARGET_LONG)}")
    out.append(f"- {THREADS} threads at least {TARGET_THREADS:g}× one: "
               f"{threads:.2f}×, {verdict(threads, TARGET_THREADS)}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
