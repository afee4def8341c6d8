#!/usr/bin/env python3
"""Latency of the web server under a concurrent load: starts `hopwise serve --port 0`, lets several clients ask
for band charts and coverage maps (default grid, hours and sunspot numbers varying as a dragged slider would),
and prints the median and 99th-percentile latency of each answer.

Usage: bench/serve_load.py [HOPWISE_BINARY] [--clients N] [--requests N]"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

PATH = "tx=48.4N,123.3W,Victoria&date=1990-12-21"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default="./build/hopwise")
    parser.add_argument("--clients", type=int, default=8)
    parser.add_argument("--requests", type=int, default=40, help="per client")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    folder = tempfile.mkdtemp(prefix="hopwise-serve-bench-")
    server = subprocess.Popen([binary, "serve", "--port", "0"], cwd=folder, stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().split(" at ")[1].split()[0].rstrip("/")
    targets = {
        "/api/bands": lambda i: f"/api/bands?{PATH}&rx=51.5N,0.1W,London&ssn={60 + i % 100}",
        "/api/map": lambda i: f"/api/map?{PATH}&band=20m&hour={i % 24}&ssn=100",
        "/chart/map.svg": lambda i: f"/chart/map.svg?{PATH}&band=20m&hour={i % 24}&ssn=100",
    }
    names = list(targets)
    latencies = {name: [] for name in names}
    errors = []
    lock = threading.Lock()

    def client(c):
        for i in range(args.requests):
            name = names[(i + c) % len(names)]
            start = time.perf_counter()
            try:
                with urllib.request.urlopen(url + targets[name](i * args.clients + c), timeout=120) as answer:
                    answer.read()
                    ok = answer.status == 200
            except Exception as error:  # noqa: BLE001 - every failure counts
                ok = False
                with lock:
                    errors.append(repr(error))
            took = (time.perf_counter() - start) * 1000
            if ok:
                with lock:
                    latencies[name].append(took)

    threads = [threading.Thread(target=client, args=(c,)) for c in range(args.clients)]
    begun = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    wall = time.perf_counter() - begun
    server.terminate()
    server.wait(timeout=30)
    shutil.rmtree(folder, ignore_errors=True)
    total = args.clients * args.requests
    print(f"{total} requests from {args.clients} clients in {wall:.1f} s, {len(errors)} errors")
    for name in names:
        values = sorted(latencies[name])
        if values:
            p99 = values[min(len(values) - 1, len(values) * 99 // 100)]
            print(f"{name:16} median {statistics.median(values):7.1f} ms   99th percentile {p99:7.1f} ms"
                  f"   ({len(values)} answers)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
