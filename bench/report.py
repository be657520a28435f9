#!/usr/bin/env python3
"""report.py -- turns the JSON output of codec_bench into markdown tables.

In the first, each row is one operation at one size: OpenSSL's throughput,
then each codec path's throughput with its ratio to OpenSSL. The second gives
the message path's time per message next to the codec work of the same
request, and the difference. Medians of the repetitions are used when there
are several.
"""
import json
import sys


def main(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    message_ns = {}
    repetitions = 1
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    for b in data["benchmarks"]:
        repetitions = max(repetitions, b.get("repetitions", 1))
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        op, impl, size = b["run_name"].split("/")
        if op.startswith("Message"):
            message_ns[(op, impl, int(size))] = b["cpu_time"] * scale[b["time_unit"]]
        else:
            runs[(op, int(size), impl)] = b["bytes_per_second"]

    ops, sizes, impls = [], [], []
    for op, size, impl in runs:
        for seen, item in ((ops, op), (sizes, size), (impls, impl)):
            if item not in seen:
                seen.append(item)
    paths = [i for i in impls if i != "openssl"]
    sizes.sort()

    ctx = data["context"]
    load = ", ".join(f"{x:.2f}" for x in ctx.get("load_avg", []))
    print(f"Measured {ctx['date']} on {ctx['num_cpus']} CPUs at "
          f"{ctx['mhz_per_cpu']} MHz; load average at start {load}.")
    if runs:
        throughput_table(runs, ops, sizes, paths, repetitions)
    if message_ns:
        message_table(message_ns)


def throughput_table(runs, ops, sizes, paths, repetitions):
    print(f"Throughput in MB/s (10^6 bytes of input per second, CPU time, "
          f"median of {repetitions} runs); the ratio to OpenSSL is in "
          f"parentheses. The codec uses `{paths[-1]}` unless told otherwise.")
    print()
    print("| operation | size | OpenSSL | " + " | ".join(paths) + " |")
    print("|---|---:|---:|" + "---:|" * len(paths))
    for op in ops:
        for size in sizes:
            ref = runs.get((op, size, "openssl"))
            if ref is None:
                continue
            cells = []
            for p in paths:
                v = runs.get((op, size, p))
                cells.append("" if v is None else f"{v / 1e6:.0f} ({v / ref:.2f}×)")
            print(f"| {op} | {size} | {ref / 1e6:.0f} | " + " | ".join(cells) + " |")


def message_table(message_ns):
    print()
    print("Message path, CPU time per message in ns: the host posting the "
          "request to the module and collecting its one reply; the "
          "module's answer without the host (ReplyToRequest reading the "
          "request where it lies); the codec "
          "work alone (EncryptText on a copy of the argument). The "
          "path's own cost is the whole less the codec work; the host's "
          "share is the whole less the module's answer.")
    print()
    print("| request | argument bytes | whole path | module alone | "
          "codec alone | path's own cost | host's share |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for (op, command, size), whole in sorted(message_ns.items(),
                                             key=lambda kv: kv[0][2]):
        if op != "Message":
            continue
        module = message_ns.get(("MessageModule", command, size), 0.0)
        codec = message_ns.get(("MessageCodec", command, size), 0.0)
        print(f"| {command} | {size} | {whole:.0f} | {module:.0f} | "
              f"{codec:.0f} | {whole - codec:.0f} | {whole - module:.0f} |")


if __name__ == "__main__":
    main(sys.argv[1])
