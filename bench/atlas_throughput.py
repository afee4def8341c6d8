#!/usr/bin/env python3
"""Cell-hours per second per core of the atlas on 1, 2 and 4 local workers against `hopwise map` on as many
threads, on the same work: the 24 hourly maps of one band and month for each of the transmitters.

    PYTHONPATH=build/python python3 bench/atlas_throughput.py build/hopwise [WORKERS...]

Whole-process timings: the atlas's include starting its local cluster and making the store, the map's starting
the program and writing its answer (the terminal maps, to /dev/null). "job" is the atlas's own figure for its
tasks alone, from the time they are handed to the cluster until the last is in the store."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TRANSMITTERS = ["JO01", "FN31", "PM95", "QF56", "GG66", "KP20", "CN88", "OH21", "IO91", "EM12", "BP51", "RE78", "KG33",
                "LK18", "NL56", "HM57"]
BAND, HOURS, DATE, SSN, STEP = "20m", "0-23", "2026-12-15", "80", "2"


def timed(command, env=None):
    """The wall time of a command, and what it wrote."""
    start = time.monotonic()
    done = subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    return time.monotonic() - start, done.stdout


def main():
    program = sys.argv[1]
    counts = [int(n) for n in sys.argv[2:]] or [1, 2, 4]
    cells = (180 // int(STEP)) * (360 // int(STEP))
    cell_hours = len(TRANSMITTERS) * cells * 24
    print(f"{len(TRANSMITTERS)} transmitters x 24 hours x {cells} cells = {cell_hours} cell-hours")
    print("workers  map s  map cell-h/s/core  atlas s  atlas cell-h/s/core  overhead  job cell-h/s/core  overhead")
    folder = tempfile.mkdtemp()
    try:
        for n in counts:
            env = dict(os.environ, HOPWISE_THREADS=str(n), XDG_CONFIG_HOME=folder)
            map_seconds = sum(
                timed([program, "map", "--tx", tx, "--band", BAND, "--from", "0", "--to", "23", "--date", DATE,
                       "--ssn", SSN, "--step", STEP], env)[0] for tx in TRANSMITTERS)
            store = os.path.join(folder, f"atlas-{n}.zarr")
            words = [a for tx in TRANSMITTERS for a in ("--tx", tx)]
            atlas_seconds, said = timed([sys.executable, "-m", "hopwise.atlas", *words, "--band", BAND, "--hours",
                                         HOURS, "--months", "12", "--year", "2026", "--ssn", SSN, "--step", STEP,
                                         "--workers", str(n), "--no-progress", "--output", store])
            shutil.rmtree(store)
            map_rate = cell_hours / map_seconds / n
            atlas_rate = cell_hours / atlas_seconds / n
            job_rate = float(re.search(r"(\d+) per thread", said).group(1))
            print(f"{n:7d}  {map_seconds:5.1f}  {map_rate:17.0f}  {atlas_seconds:7.1f}  {atlas_rate:19.0f}  "
                  f"{(map_rate / atlas_rate - 1) * 100:6.1f} %  {job_rate:17.0f}  "
                  f"{(map_rate / job_rate - 1) * 100:6.1f} %")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
