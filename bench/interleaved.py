#!/usr/bin/env python3
"""Two builds of hopwise timed in turn, round after round, so that a change in the machine's load between the
builds' runs falls on both alike (bench/compare_builds.sh times all of one build, then the other).

    bench/interleaved.py OLD_BUILD_DIR NEW_BUILD_DIR [--rounds N] [--cpus LIST] [--skip-server]

Each round runs, old and new in an order that alternates between rounds:
  - the whole `hopwise map` process (1 degree grid, one hour, one frequency, CSV to a file) on 1, 2 and 4 pinned
    cores and on all of them;
  - BM_CoverageMap's and BM_BandChartModel's model work per cell, one thread, pinned;
  - with both web servers running, /api/map (a 2 degree map) and /api/bands asked of each in turn by one client.
Prints the median of each figure and the new build's over the old's, and checks that the two builds' maps are the
same bytes. Not part of ctest: a run takes minutes.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

MAP = ["map", "--tx", "51.5N,0.1W", "--freq", "14.2", "--hour", "18", "--date", "2025-06-21", "--ssn", "105",
       "--step", "1", "--format", "csv"]
PATH = "tx=48.4N,123.3W,Victoria&date=1990-12-21"
REQUESTS = {
    "/api/map 2 deg": lambda i: f"/api/map?{PATH}&band=20m&hour={i % 24}&ssn=100",
    "/api/bands": lambda i: f"/api/bands?{PATH}&rx=51.5N,0.1W,London&ssn={60 + i % 100}",
}


def timed(command, environment):
    start = time.perf_counter()
    subprocess.run(command, env=environment, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def cell_figure(build, name, flt, cpu):
    out = subprocess.run(["taskset", "-c", cpu, f"{build}/bench/{name}", f"--benchmark_filter={flt}",
                          "--benchmark_format=json", "--benchmark_min_time=0.3"],
                         check=True, capture_output=True, text=True).stdout
    benchmark = json.loads(out)["benchmarks"][0]
    if "cells_per_s" in benchmark:
        return 1e6 / benchmark["cells_per_s"]
    return benchmark["time_per_cell"] * 1e6


def start_server(build, folder):
    server = subprocess.Popen([f"{build}/hopwise", "serve", "--port", "0"], cwd=folder, stdout=subprocess.PIPE,
                              text=True, env=dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder))
    url = server.stdout.readline().split(" at ")[1].split()[0].rstrip("/")
    return server, url


def ask(url):
    start = time.perf_counter()
    with urllib.request.urlopen(url, timeout=60) as answer:
        answer.read()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--cpus", default="2-5", help="the cores the pinned runs use, first to last")
    parser.add_argument("--skip-server", action="store_true")
    args = parser.parse_args()
    builds = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
    first, last = (int(c) for c in args.cpus.split("-"))
    pins = {"1": f"{first}", "2": f"{first},{first + 1}", "4": f"{first}-{min(first + 3, last)}", "all": None}
    times = {}
    folder = tempfile.mkdtemp(prefix="hopwise-interleaved-")
    servers = {}
    if not args.skip_server:
        for name, build in builds.items():
            servers[name] = start_server(build, folder)
    try:
        for round_ in range(args.rounds):
            order = ["old", "new"] if round_ % 2 == 0 else ["new", "old"]
            for name in order:
                build = builds[name]
                for threads, pin in pins.items():
                    count = str(os.cpu_count() if threads == "all" else int(threads))
                    command = ([f"{build}/hopwise"] + MAP + ["--output", f"{folder}/{name}.csv"])
                    if pin:
                        command = ["taskset", "-c", pin] + command
                    environment = dict(os.environ, HOPWISE_THREADS=count)
                    times.setdefault(f"map process, {threads} threads (ms)", {}).setdefault(name, []).append(
                        1000 * timed(command, environment))
                times.setdefault("map cell, 1 thread (us)", {}).setdefault(name, []).append(
                    cell_figure(build, "bench_coverage_map", "BM_CoverageMap/step10:10/hours:1/threads:1/",
                                str(first)))
                times.setdefault("band-hour cell, 1 thread (us)", {}).setdefault(name, []).append(
                    cell_figure(build, "bench_band_chart", "BM_BandChartModel/1", str(first)))
                for label, request in REQUESTS.items():
                    if name not in servers:
                        continue
                    url = servers[name][1]
                    figures = [1000 * ask(url + request(i)) for i in range(10)]
                    times.setdefault(f"{label} (ms)", {}).setdefault(name, []).append(statistics.median(figures))
            same = subprocess.run(["cmp", f"{folder}/old.csv", f"{folder}/new.csv"]).returncode == 0
            if not same:
                sys.exit("the two builds' maps differ")
    finally:
        for server, _ in servers.values():
            server.terminate()
            server.wait()
    for label, figures in times.items():
        old = statistics.median(figures["old"])
        new = statistics.median(figures["new"])
        print(f"{label:34} old {old:9.2f}  new {new:9.2f}  new/old {new / old:5.2f}")
    print("the two builds' maps are the same bytes")


if __name__ == "__main__":
    main()
