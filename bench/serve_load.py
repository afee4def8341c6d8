#!/usr/bin/env python3
"""The web server under load, on 127.0.0.1 only, bounded in requests and time. Starts `hopwise serve --port 0` and
measures one of:

  latency  several clients ask for band charts and coverage maps at once (hours and sunspot numbers varying as a
           dragged slider would): the median and 99th-percentile latency of each answer.
  slow     SLOW slow-header, SLOW slow-body and SLOW idle kept-alive connections held open (each one that the
           server closes is opened again), while one client asks for normal answers: their latency.
  memory   REQUESTS mixed requests (answers, charts, small maps, page files, refusals) from several clients on
           kept-alive connections: the server's resident memory at the start, at its highest, at the end, and
           after a few idle seconds.
  maps     REQUESTS finest maps (--step) asked for at once, and a plain /api/sun meanwhile: the server's highest
           resident memory, what stays after a few idle seconds, and how long the sun waited.
  spots    a month of one station's spots (100,000 rows of the WSPR archive's CSV, four bands, 15 receivers) sent
           to /api/spots and /chart/spots.svg, alone and CLIENTS at once: how long each answer took, and the
           server's highest resident memory.

Usage: bench/serve_load.py [HOPWISE_BINARY] [--mode latency|slow|memory|maps|spots] [--clients N] [--requests N]
                           [--slow N] [--seconds S]"""
import argparse
import http.client
import os
import random
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

PATH = "tx=48.4N,123.3W,Victoria&date=1990-12-21"
PAIR = PATH + "&rx=51.5N,0.1W,London"


def start_server(binary):
    folder = tempfile.mkdtemp(prefix="hopwise-serve-bench-")
    environment = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, TMPDIR=folder)
    server = subprocess.Popen([binary, "serve", "--port", "0"], cwd=folder, env=environment, stdout=subprocess.PIPE,
                              text=True)
    url = server.stdout.readline().split(" at ")[1].split()[0].rstrip("/")
    port = int(url.rsplit(":", 1)[1])
    return server, folder, url, port


def stop_server(server, folder):
    server.terminate()
    try:
        server.wait(timeout=30)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
    shutil.rmtree(folder, ignore_errors=True)


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def percentiles(values):
    values = sorted(values)
    p99 = values[min(len(values) - 1, len(values) * 99 // 100)]
    return statistics.median(values), p99


def latency(args, url):
    targets = {
        "/api/bands": lambda i: f"/api/bands?{PAIR}&ssn={60 + i % 100}",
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
    total = args.clients * args.requests
    print(f"{total} requests from {args.clients} clients in {wall:.1f} s, {len(errors)} errors")
    for name in names:
        if latencies[name]:
            median, p99 = percentiles(latencies[name])
            print(f"{name:16} median {median:7.1f} ms   99th percentile {p99:7.1f} ms   ({len(latencies[name])} answers)")
    return 1 if errors else 0


class SlowClients:
    """SLOW connections of each kind, kept open: one byte every few seconds for the slow ones; a connection the
    server has closed is opened again."""

    KINDS = ("header", "body", "idle")

    def __init__(self, port, count):
        self.port = port
        self.count = count
        self.sockets = {kind: [None] * count for kind in self.KINDS}
        self.reopened = 0
        self.stopping = threading.Event()

    def open(self, kind):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=0.2)
        sock.setblocking(False)
        if kind == "header":
            sock.send(b"GET /api/sun?" + PAIR.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
        elif kind == "body":
            sock.send(b"POST /api/sun HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n")
        else:
            sock.send(b"GET /nope HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        return sock

    def alive(self, sock):
        try:
            data = sock.recv(65536)
            return data != b""  # an answer (idle ones get theirs), not the end
        except BlockingIOError:
            return True
        except OSError:
            return False

    def fill(self, seconds=2.0):
        # A server that accepts no more leaves the kernel's backlog full: give up for this round after a while.
        end = time.monotonic() + seconds
        for kind in self.KINDS:
            for i in range(self.count):
                if self.stopping.is_set() or time.monotonic() > end:
                    return
                sock = self.sockets[kind][i]
                if sock is not None and self.alive(sock):
                    continue
                if sock is not None:
                    sock.close()
                    self.reopened += 1
                try:
                    self.sockets[kind][i] = self.open(kind)
                except OSError:
                    self.sockets[kind][i] = None

    def trickle(self):
        while not self.stopping.wait(1.0):
            self.fill()
            for kind in ("header", "body"):
                for sock in self.sockets[kind]:
                    if sock is not None:
                        try:
                            sock.send(b"x")
                        except OSError:
                            pass

    def open_now(self):
        return sum(1 for kind in self.KINDS for sock in self.sockets[kind] if sock is not None)

    def close(self):
        self.stopping.set()
        for kind in self.KINDS:
            for sock in self.sockets[kind]:
                if sock is not None:
                    sock.close()


def slow(args, port):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    clients = SlowClients(port, args.slow)
    clients.fill(seconds=20.0)
    trickler = threading.Thread(target=clients.trickle, daemon=True)
    trickler.start()
    time.sleep(1.0)
    latencies = []
    failures = 0
    end = time.monotonic() + args.seconds
    asked = 0
    while time.monotonic() < end and asked < args.requests:
        asked += 1
        start = time.perf_counter()
        try:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            connection.request("GET", f"/api/sun?{PAIR}&ssn={asked % 200}")
            answer = connection.getresponse()
            answer.read()
            connection.close()
            if answer.status == 200:
                latencies.append((time.perf_counter() - start) * 1000)
            else:
                failures += 1
        except Exception:  # noqa: BLE001 - a timeout is the failure measured here
            failures += 1
        time.sleep(0.05)
    held = clients.open_now()
    clients.close()
    print(f"{args.slow} slow-header, {args.slow} slow-body and {args.slow} idle connections ({held} open at the end, "
          f"{clients.reopened} opened again after the server closed them)")
    if latencies:
        median, p99 = percentiles(latencies)
        print(f"/api/sun meanwhile: median {median:.1f} ms, 99th percentile {p99:.1f} ms, worst {max(latencies):.1f} ms "
              f"({len(latencies)} answers, {failures} failed or timed out at 30 s)")
    else:
        print(f"/api/sun meanwhile: no answer ({failures} failed or timed out at 30 s)")
    return 0


def memory(args, server, port):
    targets = [
        lambda i: f"/api/sun?{PAIR}&ssn={i % 200}",
        lambda i: f"/api/muf?{PAIR}&ssn={i % 200}",
        lambda i: f"/api/bands?{PAIR}&ssn={i % 200}",
        lambda i: f"/api/hops?{PAIR}&time={i % 24}",
        lambda i: f"/api/predict?{PAIR}&freq=14.2&ssn={i % 200}",
        lambda i: f"/chart/bands.svg?{PAIR}&ssn={i % 200}",
        lambda i: f"/chart/muf.svg?{PAIR}",
        lambda i: "/",
        lambda i: "/app.js",
        lambda i: f"/nope/{i}",
        lambda i: f"/api/bands?{PAIR}&ssn=abc{i}",
        lambda i: f"/api/map?{PATH}&band=20m&hour={i % 24}&step=10",
    ]
    pid = server.pid
    start_mb = resident_mb(pid)
    peak = [start_mb]
    done = threading.Event()
    statuses = {}
    lock = threading.Lock()

    def sample():
        while not done.wait(0.2):
            peak[0] = max(peak[0], resident_mb(pid))

    def client(c):
        rng = random.Random(c)
        connection = None
        for i in range(c, args.requests, args.clients):
            target = targets[rng.randrange(len(targets))](i)
            for _ in range(3):
                try:
                    if connection is None:
                        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
                    connection.request("GET", target)
                    answer = connection.getresponse()
                    answer.read()
                    status = answer.status
                    if answer.getheader("Connection", "").lower() == "close":
                        connection.close()
                        connection = None
                    break
                except Exception:  # noqa: BLE001 - a closed kept-alive connection: ask again on a new one
                    status = "error"
                    if connection is not None:
                        connection.close()
                    connection = None
            with lock:
                statuses[status] = statuses.get(status, 0) + 1
        if connection is not None:
            connection.close()

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    threads = [threading.Thread(target=client, args=(c,)) for c in range(args.clients)]
    begun = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    wall = time.perf_counter() - begun
    done.set()
    end_mb = resident_mb(pid)
    time.sleep(args.seconds)
    idle_mb = resident_mb(pid)
    print(f"{args.requests} mixed requests from {args.clients} clients in {wall:.1f} s: "
          + ", ".join(f"{count} x {status}" for status, count in sorted(statuses.items(), key=str)))
    print(f"resident memory: {start_mb:.1f} MB at the start, {max(peak[0], end_mb):.1f} MB at most, {end_mb:.1f} MB "
          f"at the end, {idle_mb:.1f} MB after {args.seconds:.0f} s idle")
    return 0


def maps(args, server, port):
    pid = server.pid
    peak = [resident_mb(pid)]
    done = threading.Event()
    results = []
    lock = threading.Lock()

    def sample():
        while not done.wait(0.1):
            peak[0] = max(peak[0], resident_mb(pid))

    def ask(target, timeout=300):
        start = time.perf_counter()
        try:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
            connection.request("GET", target)
            answer = connection.getresponse()
            size = len(answer.read())
            connection.close()
            status = answer.status
        except Exception as error:  # noqa: BLE001 - a timeout is a result here
            status, size = type(error).__name__, 0
        with lock:
            results.append((target, status, size, time.perf_counter() - start))

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    threads = [threading.Thread(target=ask, args=(f"/api/map?{PATH}&band=20m&hour={h}&step={args.step}",))
               for h in range(args.requests)]
    for thread in threads:
        thread.start()
    time.sleep(1.0)
    sun = threading.Thread(target=ask, args=(f"/api/sun?{PAIR}", 60))
    sun.start()
    for thread in threads + [sun]:
        thread.join()
    done.set()
    time.sleep(args.seconds)
    idle_mb = resident_mb(pid)
    for target, status, size, took in results:
        name = target.split("?")[0]
        print(f"{name:10} {status} {size / 1e6:8.1f} MB in {took:6.1f} s")
    print(f"resident memory: {peak[0]:.0f} MB at most, {idle_mb:.0f} MB after {args.seconds:.0f} s idle")
    return 0


def month_of_spots(seed=5):
    """100,000 spots of one transmitter over May 2024, as the WSPR archive writes them."""
    rng = random.Random(seed)
    start = 1714521600  # 2024-05-01 00:00 UTC
    receivers = ["FN31pr", "JO62qm", "PM95", "QF56", "DM79", "KP20", "GG87", "JN58", "EM12", "OH22", "RF80", "LG89",
                 "IO80", "PK04", "CM87"]
    bands = [(14.0971, 14), (7.0401, 7), (10.1402, 10), (21.0961, 21)]
    rows = []
    for i in range(100000):
        rx = rng.randrange(len(receivers))
        mhz, band = rng.choice(bands)
        rows.append(f"{7105836374 + i},{start + rng.randrange(31 * 86400)},RX{rx},{receivers[rx]},{rng.randrange(-30, 10)},"
                    f"{mhz + rng.randrange(200) / 1e6:.6f},G4XYZ,IO91wm,37,0,930,85,{band},2.6.1,1\n")
    return "".join(rows).encode()


def spots(args, server, port):
    pid = server.pid
    log = month_of_spots()
    peak = [resident_mb(pid)]
    done = threading.Event()

    def sample():
        while not done.wait(0.05):
            peak[0] = max(peak[0], resident_mb(pid))

    def send(path, results):
        start = time.perf_counter()
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=300)
        connection.request("POST", f"{path}?ssn=100&file=month.csv", body=log,
                           headers={"Content-Type": "application/octet-stream"})
        answer = connection.getresponse()
        size = len(answer.read())
        connection.close()
        results.append((path, answer.status, size, time.perf_counter() - start))

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    print(f"log: {len(log) / 1e6:.1f} MB, 100000 spots")
    for path in ["/api/spots", "/chart/spots.svg"]:
        for clients in [1, args.clients]:
            results = []
            threads = [threading.Thread(target=send, args=(path, results)) for _ in range(clients)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            statuses = sorted({status for _, status, _, _ in results})
            took = [t for _, _, _, t in results]
            print(f"{path:17} x{clients:<3} status {statuses} {results[0][2] / 1e6:6.1f} MB, "
                  f"{statistics.median(took):5.2f} s median, {max(took):5.2f} s slowest")
    done.set()
    print(f"resident memory: {peak[0]:.0f} MB at most")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default="./build/hopwise")
    parser.add_argument("--mode", choices=["latency", "slow", "memory", "maps", "spots"], default="latency")
    parser.add_argument("--step", default="0.25", help="map grid in degrees (maps)")
    parser.add_argument("--clients", type=int, default=8)
    parser.add_argument("--requests", type=int, default=40, help="per client (latency), in all (slow, memory)")
    parser.add_argument("--slow", type=int, default=500, help="connections of each slow kind")
    parser.add_argument("--seconds", type=float, default=30, help="longest run (slow), idle wait (memory, maps)")
    args = parser.parse_args()
    server, folder, url, port = start_server(os.path.abspath(args.binary))
    try:
        if args.mode == "latency":
            return latency(args, url)
        if args.mode == "slow":
            return slow(args, port)
        if args.mode == "maps":
            return maps(args, server, port)
        if args.mode == "spots":
            return spots(args, server, port)
        return memory(args, server, port)
    finally:
        stop_server(server, folder)


if __name__ == "__main__":
    sys.exit(main())
