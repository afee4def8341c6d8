"""What the browser tests share: the skip rule when chromium, chromium-driver or selenium is missing, the checks and
their failures, `hopwise serve` started on a free loopback port and stopped, chromium's options, and a PNG
decoder for the screenshots."""
import os
import shutil
import signal
import struct
import subprocess
import sys
import zlib

SKIP = 77


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    skip("python3-selenium is not installed")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
if not CHROMIUM:
    skip("chromium is not installed")
if not DRIVER:
    skip("chromium-driver is not installed")

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def start_server(binary, folder, now=None):
    """`hopwise serve` in the folder (its home and temporary folder too) on a free port: (process, its address)."""
    environment = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, TMPDIR=folder)
    if now:
        environment["HOPWISE_NOW"] = now
    server = subprocess.Popen([binary, "serve", "--port", "0"], cwd=folder, env=environment,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if "http://127.0.0.1:" not in line:
        server.kill()
        raise SystemExit(f"FAILED: the server did not start: {line!r} {server.stderr.read()!r}")
    url = line.split()[line.split().index("at") + 1] if " at " in line else None
    return server, url


def stop_server(server):
    """SIGTERM, then the exit status (or "hung" if it did not stop within 10 s)."""
    server.send_signal(signal.SIGTERM)
    try:
        return server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        return "hung"


def chromium_options(width, height, profile, *flags):
    """Headless chromium of that window size with a fresh profile folder, quiet on the network."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-dev-shm-usage",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--window-size={width},{height}", f"--user-data-dir={profile}", *flags]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium's sandbox refuses to run as root
    return options


def start_chromium(options):
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def png_pixels(data):
    """An 8-bit, non-interlaced PNG (as chromium writes its screenshots) as (width, rows of (r, g, b) tuples)."""
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            width, height, _, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    step = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, rows
