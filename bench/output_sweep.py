#!/usr/bin/env python3
"""Runs two builds of hopwise on the same random one-shot commands and compares what they write, byte for byte.

    bench/output_sweep.py OLD_BINARY NEW_BINARY [--cases N] [--seed S] [--jobs J] [--map-step DEG]

Each case draws a transmitter, a receiver, a date, the solar activity, a frequency, a window of hours and a
station, and runs `predict` (ray tracing best and all modes, the zone methods, text, CSV and JSON), `muf`, `bands`
and `map` (CSV and JSON on a coarse grid) with both programs. The answer, the messages and the exit code must be
the same. Prints the count of commands compared and of those that differ, and the first few differences; exits 1
when any differ. Not part of ctest: a sweep of a few hundred cases takes minutes.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

BANDS = ["160m", "80m", "60m", "40m", "30m", "20m", "17m", "15m", "12m", "10m"]
ANTENNAS = ["horizontal", "vertical", "isotropic"]


def place(rng):
    lat = round(rng.uniform(-90.0, 90.0), rng.choice([0, 1, 2]))
    lon = round(rng.uniform(-180.0, 180.0), rng.choice([0, 1, 2]))
    return f"{lat},{lon}"


def common(rng):
    args = ["--tx", place(rng), "--date", f"{rng.randint(1980, 2040)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"]
    if rng.random() < 0.5:
        args += ["--ssn", str(rng.choice([0, 10, 55.5, 105, 180, 250, 400]))]
    else:
        args += ["--flux", str(rng.choice([65, 90, 150, 210, 300]))]
    if rng.random() < 0.2:
        args.append("--long")
    return args


def station(rng):
    args = []
    if rng.random() < 0.4:
        args += ["--tx-antenna", rng.choice(ANTENNAS), "--tx-height", str(rng.choice([0, 5, 10, 20, 40]))]
    if rng.random() < 0.3:
        args += ["--rx-antenna", rng.choice(ANTENNAS), "--rx-gain", str(rng.choice([-5, 0, 6, 12]))]
    if rng.random() < 0.3:
        args += ["--power", str(rng.choice([0.1, 1, 5, 100]))]
    if rng.random() < 0.2:
        args += ["--max-angle", str(rng.choice([5, 10, 20, 35, 60, 90]))]
    return args


def frequency(rng):
    if rng.random() < 0.3:
        return ["--band", rng.choice(BANDS)]
    return ["--freq", str(round(rng.uniform(1.8, 30.0), rng.choice([1, 2, 3])))]


def commands(rng, map_step):
    base = common(rng)
    rx = ["--rx", place(rng)]
    freq = frequency(rng)
    st = station(rng)
    start = rng.randint(0, 23)
    end = rng.randint(0, 23)
    window = ["--from", str(start), "--to", str(end)]
    out = []
    for fmt in ["text", "csv", "json"]:
        out.append(["predict"] + base + rx + freq + st + window + ["--format", fmt])
    out.append(["predict"] + base + rx + freq + st + window + ["--all-modes", "--step", rng.choice(["1", "0.5", "2"])])
    out.append(["predict"] + base + rx + freq + st + ["--method", rng.choice(["zone", "zone-skew"])])
    out.append(["muf"] + base + rx + ["--format", rng.choice(["text", "csv", "json"])])
    out.append(["bands"] + base + rx + st + window + ["--format", rng.choice(["text", "csv", "json"])])
    hours = ["--hour", str(start)] if rng.random() < 0.7 else ["--from", str(start), "--to", str((start + 2) % 24)]
    for fmt in ["csv", "json"]:
        out.append(["map"] + base + freq + st + hours + ["--step", str(map_step), "--format", fmt])
    return out


def run(binary, args, folder):
    env = dict(os.environ)
    env.pop("HOPWISE_THREADS", None)
    done = subprocess.run([binary] + args, cwd=folder, env=env, capture_output=True, timeout=300)
    return done.returncode, done.stdout, done.stderr


def compare(old, new, args, folder):
    before = run(old, args, folder)
    return args, before == run(new, args, folder), before[0] == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--cases", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--map-step", type=float, default=5)
    options = parser.parse_args()
    old = os.path.abspath(options.old)
    new = os.path.abspath(options.new)
    rng = random.Random(options.seed)
    work = []
    for _ in range(options.cases):
        work += commands(rng, options.map_step)
    with tempfile.TemporaryDirectory() as folder:
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            results = list(pool.map(lambda a: compare(old, new, a, folder), work))
    differing = [args for args, same, _ in results if not same]
    by_command = {}
    for args, same, answered in results:
        total, equal, answers = by_command.get(args[0], (0, 0, 0))
        by_command[args[0]] = (total + 1, equal + (1 if same else 0), answers + (1 if answered else 0))
    for command, (total, equal, answers) in sorted(by_command.items()):
        print(f"{command}: {total} compared ({answers} answered, the others refused), {equal} identical")
    print(f"all: {len(results)} compared, {len(results) - len(differing)} identical")
    for args in differing[:5]:
        print("differs: hopwise " + " ".join(args))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
