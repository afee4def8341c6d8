#!/usr/bin/env python3
"""hopwise-serve under a bounded, seeded stream of random and mutated requests, all to 127.0.0.1.

Every endpoint and page file, and unknown paths, get random parameter names and values (numbers at and beyond
their bounds, NaN and infinity texts, huge numbers, control characters, broken percent-encoding, repeated
parameters, valid and invalid UTF-8, noncharacters), random methods, and raw request lines that are not HTTP.
The spot-log paths get bodies: logs of each format, mutated (bytes flipped, cut, NULs, long lines, other
encodings) and random bytes, framed by their length or in random chunks, of every content type, some announcing
more than the bound; other paths get bodies too.
Every answer must have a status from the server's set (a 5xx other than 503 is a fault), every JSON answer must
parse (with no NaN or infinity in it) and every refusal carry {"error": {"parameter", "reason"}}, every SVG must be
well-formed XML with finite numbers; at the end the server must still answer an ordinary request, and have written
nothing to its standard error (where a sanitizer reports).

Usage: random_requests_test.py HOPWISE_SERVE_BINARY [SEED] [COUNT]
Exit status 0 passed, 1 failed. A failure names the seed and the request, so that it can be run again."""
import http.client
import json
import os
import random
import re
import socket
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from urllib.parse import unquote

STATUSES = {200, 400, 403, 404, 405, 413, 414, 415, 431, 503}
TIMEOUT_S = 20

ENDPOINTS = {
    "/api/sun": "sun", "/api/muf": "muf", "/api/hops": "hops", "/api/predict": "predict",
    "/api/bands": "bands", "/api/map": "map",
    "/chart/bands.svg": "bands", "/chart/muf.svg": "muf", "/chart/map.svg": "map",
    "/api/plan": "plan", "/chart/plan.svg": "plan", "/api/place": "place", "/api/limits": "limits",
}
UPLOADS = ["/api/spots", "/chart/spots.svg"]
PAGES = ["/", "/index.html", "/app.js", "/style.css", "/spots.js", "/spots.css"]
UNKNOWN = ["/api", "/api/", "/api/noise", "/chart/", "/chart/sun.svg", "/index.htm", "/../etc/passwd",
           "/%2e%2e/%2e%2e/etc/passwd", "//app.js", "/app.js/", "/API/SUN", "/api/sun/", "/favicon.ico",
           "/%00", "/%ff%fe", "/\u00e9", "/api%2Fsun", "*", ""]

COMMON = ["tx", "rx", "date", "long", "ssn", "flux"]
TAKES = {
    "sun": COMMON,
    "muf": COMMON + ["local-time"],
    "hops": COMMON + ["time", "hops", "angle"],
    "predict": COMMON + ["freq", "band", "method", "from", "to", "step", "all-modes", "max-angle", "tx-antenna",
                         "tx-height", "tx-gain", "power", "rx-antenna", "rx-height", "rx-gain", "mode", "noise",
                         "required-snr"],
    "bands": COMMON + ["from", "to", "max-angle", "tx-antenna", "tx-height", "tx-gain", "power", "rx-antenna",
                       "rx-height", "rx-gain", "mode", "noise", "required-snr", "local-time"],
    "map": ["tx", "date", "long", "ssn", "flux", "freq", "band", "hour", "show", "projection", "max-angle",
            "tx-antenna", "tx-height", "tx-gain", "power", "rx-antenna", "rx-height", "rx-gain", "mode", "noise",
            "required-snr"],
    "plan": COMMON + ["from", "max-angle", "tx-antenna", "tx-height", "tx-gain", "power", "rx-antenna", "rx-height",
                      "rx-gain", "mode", "noise", "required-snr", "local-time"],
    # The page's own questions: a place to read, and the inputs' bounds (no parameter at all).
    "place": ["tx", "rx"],
    "limits": ["date"],
    "spots": ["ssn", "flux", "tx-antenna", "tx-height", "tx-gain", "power", "rx-antenna", "rx-height", "rx-gain",
              "mode", "noise", "required-snr", "file"],
}
FOREIGN = ["format", "output", "svg", "help", "h", "-h", "--rx", "RX", "port", "bind", "step", "x" * 40, "",
           "r x", "rx\u00e9", "hour", "time"]

PLACES = ["48.4,123.3,Victoria", "51.5N,0.1W,London", "JO01", "FN31pr", "IO91wm45", "QF56", "33.9S,151.2E",
          "90,0", "-90,180", "0,0", "89.99N,179.99W", "JO01,Oxford"]
BAD_NUMBERS = ["nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e309", "-1e309", "1e400", "0x10", "1e-400",
               "99999999999999999999999", "-0", "", " ", "1,5", "1..5", "+", "-", ".", "1e", "٣", "12abc"]
TEXTS = ["", "%", "%2", "%zz", "%%", "%00", "%0a", "%0d%0a", "%1b[31m", "%7f", "%c3%a9", "%c3", "%ff", "%ef%bf%be",
         "%ef%bf%bf", "%ed%a0%80", "%f4%90%80%80", "%e2%80%ae", "+", "%2b", "&", "=", "==", ";", "\u00e9",
         "\ufffe", "\uffff", "\u0085", "\u202e", "%u0041", "a" * 200, "%41" * 130]


def values_of(name, coarse_map):
    """Likely-valid values of a parameter, by its name."""
    if name in ("tx", "rx"):
        return PLACES
    if name == "date":
        return ["1990-06-21", "2024-12-25", "1950-01-01", "2099-12-31", "1949-12-31", "1990-02-30", "1990-13-01",
                "1990-6-21", "21.6.1990", "0000-00-00"]
    if name in ("long", "all-modes", "local-time"):
        return ["", "1", "0", "true", "false", "yes", "no", "on", "off", "maybe", "TRUE"]
    if name == "ssn":
        return ["0", "100", "1000", "1000.0001", "-1", "1001", "250.5"]
    if name == "flux":
        return ["150", "65", "60", "300", "0", "-5", "5000", "64.9"]
    if name in ("time",):
        return ["0", "12", "24", "24.0001", "-0.0001", "12.5", "25"]
    if name == "hops":
        return ["1", "2", "5", "0", "-1", "1.5", "100", "2147483648"]
    if name in ("angle", "max-angle"):
        return ["0", "45", "90", "90.0001", "-0.0001", "3"]
    if name == "freq":
        return ["14.2", "1.8", "30", "0", "-3", "1.7", "30.1", "100", "0.0001", "28.5"]
    if name == "band":
        return ["20m", "160m", "10m", "60m", "2m", "20M", "20", "m"]
    if name == "method":
        return ["ray", "zone", "zone-skew", "Ray", "skew", ""]
    if name in ("from", "to", "hour"):
        return ["0", "23", "24", "-1", "12", "1.5", "11"]
    if name == "step":
        # The coverage map's grid step stays coarse: a fine world grid is more work than a test should do.
        return ["10", "15", "20", "30", "45", "90"] if coarse_map else ["1", "2", "3", "0.5", "0", "-1", "24", "25"]
    if name in ("tx-antenna", "rx-antenna"):
        return ["horizontal", "vertical", "isotropic", "yagi", "HORIZONTAL"]
    if name in ("tx-height", "rx-height"):
        return ["0", "20", "1000", "-1", "100000"]
    if name in ("tx-gain", "rx-gain"):
        return ["-30", "40", "0", "-30.0001", "40.0001", "8"]
    if name == "power":
        return ["0", "1", "10000", "10000.001", "-1", "0.1"]
    if name == "mode":
        return ["wspr", "ft8", "ft4", "cw", "psk31", "rtty", "ssb", "am", "fm", "FT8"]
    if name == "noise":
        return ["city", "residential", "rural", "quiet", "loud", "Rural"]
    if name == "required-snr":
        return ["-50", "60", "0", "-50.0001", "60.0001", "-20"]
    if name == "file":
        return ["log.csv", "", "a" * 128, "a" * 129, "../../etc/passwd", "/tmp/x", "%00", "%1b[31m", "%ff"]
    if name == "show":
        return ["days", "signal", "quality", "readable", "snr", ""]
    if name == "projection":
        return ["equirectangular", "azimuthal", "mercator", ""]
    return ["1"]


# Values that are all taken, for the questions asked in full, which reach the models and the charts.
VALID = {
    "tx": PLACES, "date": ["1990-06-21", "2024-12-25", "1950-01-01", "2099-12-31"], "long": ["", "1", "0", "off"],
    "local-time": ["", "1", "0"], "all-modes": ["", "1", "0"], "ssn": ["0", "100", "1000", "250.5"],
    "flux": ["150", "65", "300"], "hops": ["1", "2", "5"], "angle": ["0", "3", "45", "90"],
    "max-angle": ["0", "3", "45", "90"], "method": ["ray"], "tx-antenna": ["horizontal", "vertical", "isotropic"],
    "rx-antenna": ["horizontal", "vertical", "isotropic"], "tx-height": ["0", "20", "1000"],
    "rx-height": ["0", "20", "1000"], "tx-gain": ["-30", "0", "40"], "rx-gain": ["-30", "0", "40"],
    "power": ["0", "0.1", "1", "10000"], "mode": ["wspr", "ft8", "ft4", "cw", "psk31", "rtty", "ssb", "am"],
    "noise": ["city", "residential", "rural", "quiet"], "required-snr": ["-50", "0", "60"],
    "show": ["days", "signal", "quality", "readable"], "projection": ["equirectangular", "azimuthal"],
    "hour": ["0", "12", "23"], "file": ["log.csv", "wspr.tsv", "spots"],
}

# Step values of the map that are refused before any work, or coarse.
SAFE_MAP_STEPS = ["10", "30", "90", "180", "nan", "inf", "-30", "0", "7", "1e400", "", "abc", "%00", "\uffff"]


def encode(text, rng):
    """A value as it goes into the address: sometimes percent-encoded in full, sometimes raw (already-encoded
    texts pass as they are, so that their escapes reach the server)."""
    choice = rng.random()
    if choice < 0.5:
        return "".join(c if c.isalnum() and c.isascii() or c in "-._~,%" else
                       "".join(f"%{b:02X}" for b in c.encode("utf-8", "surrogatepass")) for c in text)
    if choice < 0.8:
        return "".join(f"%{b:02x}" for b in text.encode("utf-8", "surrogatepass"))
    return text


def mutated(value, rng):
    choice = rng.randrange(6)
    if choice == 0:
        return rng.choice(BAD_NUMBERS)
    if choice == 1:
        return rng.choice(TEXTS)
    if choice == 2:
        return value + rng.choice(TEXTS + BAD_NUMBERS)
    if choice == 3 and value:
        cut = rng.randrange(len(value))
        return value[:cut] + chr(rng.choice([0, 1, 9, 10, 13, 27, 127, 0x85, 0xfffe, 0xffff, 0xd800])) + value[cut:]
    if choice == 4:
        return rng.choice(["-", "+", ""]) + str(rng.choice([0, 1, 10 ** rng.randrange(1, 40), 2 ** 63, 2 ** 64]))
    return value[::-1]


def random_query(subcommand, rng):
    """A query of the endpoint's parameters, most of them valid, some mutated, foreign or repeated."""
    is_map = subcommand == "map"
    names = TAKES[subcommand]
    parts = []
    # Mostly a full question, so that the mutations reach past "rx is required".
    if subcommand not in ("map", "spots") and rng.random() < 0.85:
        parts.append(("rx", rng.choice(PLACES)))
    if subcommand in ("map", "predict") and rng.random() < 0.85:
        parts.append(("band", rng.choice(["20m", "40m", "15m"])) if rng.random() < 0.5 else ("freq", "14.2"))
    if subcommand == "hops" and rng.random() < 0.85:
        parts.append(("time", rng.choice(["0", "12", "23.5"])))
    if subcommand in ("bands", "predict") and rng.random() < 0.7:
        # Fewer hours: a day of every band is slower than this test needs.
        start = rng.randrange(24)
        parts += [("from", str(start)), ("to", str((start + rng.randrange(3)) % 24))]
    clean = rng.random() < 0.4
    for _ in range(rng.randrange(5)):
        choices = [n for n in names if n in VALID] if clean else names
        if not choices:
            break
        name = rng.choice(choices)
        if any(name == n or {name, n} == {"ssn", "flux"} and clean for n, _ in parts):
            continue
        parts.append((name, rng.choice(VALID[name] if clean else values_of(name, is_map))))
    # Mutations: a value, a foreign name, a repeated parameter.
    for _ in range(0 if clean else rng.choice([0, 1, 1, 2, 3])):
        kind = rng.randrange(4)
        if kind <= 1 and parts:
            at = rng.randrange(len(parts))
            parts[at] = (parts[at][0], mutated(parts[at][1], rng))
        elif kind == 2:
            parts.insert(rng.randrange(len(parts) + 1), (rng.choice(FOREIGN), rng.choice(["", "1", "x"])))
        elif parts:
            name, value = rng.choice(parts)
            parts.append((name, value if rng.random() < 0.5 else mutated(value, rng)))
    if not clean and rng.random() < 0.03:
        parts += [(f"p{i}", "1") for i in range(30)]
    if is_map:
        # Always coarse, and first: whatever else is refused, no request maps a fine grid.
        steps = SAFE_MAP_STEPS if not clean and rng.random() < 0.2 else ["10", "30", "45", "90"]
        parts.insert(0, ("step", rng.choice(steps)))
    pieces = []
    for name, value in parts:
        if not clean and rng.random() < 0.05:
            pieces.append(encode(name, rng))  # a name with no "="
        else:
            pieces.append(encode(name, rng) + "=" + encode(value, rng))
    separator = "&&" if not clean and rng.random() < 0.05 else "&"
    return separator.join(pieces)


# Spot logs of each format: the pieces the mutations work on.
LOGS = [
    "7105836374,1714564800,DL1ABC,JO62qm,-12,14.097050,G4XYZ,IO91wm,37,0,930,85,14,2.6.1,1\n"
    "7105836375,1714564920,K1ABC,FN31,+3,14.097120,G4XYZ,IO91,37,0,5300,290,14,2.6.1,1\n",
    " Timestamp        \t Call   \t MHz       \t SNR \t Drift \t Grid   \t Pwr \t Reporter \t RGrid  \t km    \t az  \t Mode \n"
    " 2024-05-01 12:00 \t G4XYZ  \t 14.097050 \t -12 \t  0    \t IO91wm \t 37  \t DL1ABC   \t JO62qm \t   930 \t  85 \t  2   \n",
    "flowStartSeconds,senderCallsign,senderLocator,receiverCallsign,receiverLocator,frequency,mode,sNR\n"
    "1714564800,G4XYZ,IO91wm,DL1ABC,JO62qm,14074000,FT8,-12\n1714564920,G4XYZ,IO91,\"K1ABC, p\",FN31,14074500,FT8,+3\n",
    "UTC;TX grid;RX grid;Freq kHz;SNR dB;Mode\n2024-05-01T12:00Z;IO91wm;JO62qm;14097.05;-12;WSPR\n"
    "2024-05-01 12:02:30;io91;fn31;14097.12;+3;WSPR\n",
]
BODY_TYPES = ["application/octet-stream", "text/plain", "text/csv; charset=utf-8", "text/tab-separated-values",
              "application/x-www-form-urlencoded", "multipart/form-data; boundary=x", "application/json", "TEXT/PLAIN",
              "text/plain;", "", None]


def random_body(rng):
    """A log, a mutated log or bytes that are no log at all."""
    log = rng.choice(LOGS).encode()
    roll = rng.randrange(10)
    if roll <= 2:
        return log
    if roll == 3:
        return b""
    if roll == 4:
        return bytes(rng.randrange(256) for _ in range(rng.randrange(1, 600)))
    if roll == 5:
        return log[:rng.randrange(len(log))]
    if roll == 6:
        line = rng.choice([b"#", b"", b"1714564800,"]) + b"x" * rng.choice([4095, 4096, 4097, 70000])
        return log + line + b"\n" + log
    if roll == 7:
        return rng.choice([b"\xef\xbb\xbf" + log, log.decode().encode("utf-16"), log.replace(b"\n", b"\r\n"),
                           log.replace(b"\n", b"\r"), log * 50])
    body = bytearray(log)
    for _ in range(rng.randrange(1, 8)):
        at = rng.randrange(len(body))
        body[at] = rng.choice([0, 9, 10, 13, 34, 44, 59, 0x80, 0xff, rng.randrange(256)])
    return bytes(body)


def framed(body, rng):
    """The body's headers and bytes: by its length, or in chunks of random sizes."""
    if rng.random() < 0.3:
        pieces, at = [], 0
        while at < len(body):
            size = rng.randrange(1, 300)
            pieces.append(b"%x\r\n" % min(size, len(body) - at) + body[at:at + size] + b"\r\n")
            at += size
        return ["Transfer-Encoding: chunked"], b"".join(pieces) + b"0\r\n\r\n"
    if rng.random() < 0.03:
        return ["Content-Length: 16777217"], b""  # over the bound: refused before its body is read
    return [f"Content-Length: {len(body)}"], body


def random_upload(rng, port):
    """(method, target, raw request bytes) of a spot log sent to one of its paths, or a body sent elsewhere."""
    if rng.random() < 0.85:
        target = rng.choice(UPLOADS) + "?" + random_query("spots", rng)
    else:
        target = rng.choice(list(ENDPOINTS) + PAGES)
    method = "POST" if rng.random() < 0.9 else rng.choice(["GET", "PUT", "HEAD"])
    headers = [f"Host: 127.0.0.1:{port}"]
    body_type = rng.choice(BODY_TYPES)
    if body_type is not None:
        headers.append(f"Content-Type: {body_type}")
    if rng.random() < 0.1:
        headers.append("Expect: 100-continue")
    if rng.random() < 0.05:
        headers.append(rng.choice(["Origin: http://evil.example", "Sec-Fetch-Site: cross-site"]))
    length, body = framed(random_body(rng), rng)
    request = (f"{method} ".encode() + target.encode("utf-8", "surrogatepass") + b" HTTP/1.1\r\n" +
               "".join(h + "\r\n" for h in headers + length).encode() + b"Connection: close\r\n\r\n" + body)
    return method, target, request


def random_request(rng, port):
    """(method, target, raw request bytes)."""
    if rng.random() < 0.1:
        return random_upload(rng, port)
    roll = rng.random()
    if roll < 0.75:
        path = rng.choice(list(ENDPOINTS))
        target = path + "?" + random_query(ENDPOINTS[path], rng)
    elif roll < 0.85:
        target = rng.choice(PAGES) + ("?" + encode(rng.choice(TEXTS), rng) if rng.random() < 0.3 else "")
    else:
        target = rng.choice(UNKNOWN)
    method = "GET"
    roll = rng.random()
    if roll < 0.08:
        method = "HEAD"
    elif roll < 0.14:
        method = rng.choice(["POST", "PUT", "DELETE", "OPTIONS", "TRACE", "CONNECT", "PATCH", "BREW", "get"])
    headers = [f"Host: 127.0.0.1:{port}"]
    if rng.random() < 0.03:
        headers.append(rng.choice(["Origin: http://evil.example", "Sec-Fetch-Site: cross-site",
                                   "Host: evil.example", f"Origin: http://127.0.0.1:{port}"]))
    # Sent as they are: a raw space or control byte makes the request line malformed.
    raw_target = target.encode("utf-8", "surrogatepass")
    request = method.encode() + b" " + raw_target + b" HTTP/1.1\r\n" + "".join(
        h + "\r\n" for h in headers).encode() + b"Connection: close\r\n\r\n"
    return method, target, request


def raw_requests(port):
    """Requests that are not HTTP, or are HTTP at its limits, as bytes."""
    host = f"Host: 127.0.0.1:{port}\r\n".encode()
    return [
        b"\r\n\r\n", b"GET\r\n\r\n", b"GET /\r\n\r\n", b"GET / HTTP/9.9\r\n\r\n", b"GET / HTTP/1.1 extra\r\n\r\n",
        b"\x00\x01\x02\r\n\r\n", b"\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03" + bytes(range(32)) + b"\r\n\r\n",
        b"GET / HTTP/1.1\n\n", b"GET  /  HTTP/1.1\r\n\r\n", b"GET /api/sun?rx=JO01 HTTP/1.1\r\nno colon\r\n\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\n" + host + host + b"\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\n" + host + b" folded: header\r\n\r\n",
        b"GET /api/sun?rx=\xff\xfe HTTP/1.1\r\n" + host + b"\r\n",
        b"GET /api/sun?rx=JO01\x00 HTTP/1.1\r\n" + host + b"\r\n",
        b"GET /api/sun?rx=JO01\x7f HTTP/1.1\r\n" + host + b"\r\n",
        b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\n" + host + b"\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\n" + host + b"X-Big: " + b"b" * 70000 + b"\r\n\r\n",
        b"GET / HTTP/1.1\r\n" + host + b"".join(b"X-%d: 1\r\n" % i for i in range(2000)) + b"\r\n",
        b"POST /api/sun HTTP/1.1\r\n" + host + b"Content-Length: 5\r\n\r\nhello",
        b"POST /api/spots HTTP/1.1\r\n" + host + b"Content-Length: -1\r\n\r\n",
        b"POST /api/spots HTTP/1.1\r\n" + host + b"Content-Length: 99999999999999999999\r\n\r\n",
        b"POST /api/spots HTTP/1.1\r\n" + host + b"Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
        b"POST /api/spots HTTP/1.1\r\n" + host + b"Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n",
        b"POST /api/spots HTTP/1.1\r\n" + host + b"Transfer-Encoding: chunked\r\n\r\n5;x=" + b"y" * 9000 + b"\r\nhello\r\n0\r\n\r\n",
        b"POST /api/spots HTTP/1.1\r\n" + host + b"Transfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n",
        b"POST /api/spots HTTP/1.1\r\n" + host + b"Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
        b"POST /api/spots HTTP/1.1\r\n" + host + b"Content-Type: text/plain\r\nContent-Type: text/csv\r\n"
        b"Content-Length: 1\r\n\r\nx",
        b"POST /api/spots HTTP/1.0\r\nContent-Length: 4\r\n\r\n#x\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\n" + host + b"Content-Length: 5\r\n\r\nhello",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\n" + host + b"Content-Length: -1\r\n\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\n" + host + b"Content-Length: 99999999999999999999\r\n\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\n" + host + b"Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\n" + host + b"Transfer-Encoding: bogus\r\n\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.0\r\n\r\n", b"GET /api/sun?rx=JO01 HTTP/1.1\r\n\r\n",
        b"GET http://127.0.0.1/api/sun?rx=JO01 HTTP/1.1\r\n" + host + b"\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\nHost: \r\n\r\n", b"GET /api/sun?rx=JO01 HTTP/1.1\r\nHost: [::1\r\n\r\n",
        b"GET /api/sun?rx=JO01 HTTP/1.1\r\nHost: 127.0.0.1:99999999999\r\n\r\n",
        b"GET /api/sun?" + b"&".join(b"a%d=1" % i for i in range(500)) + b" HTTP/1.1\r\n" + host + b"\r\n",
    ]


class Fault(Exception):
    pass


def exchange(port, request, method):
    """Sends one request on its own connection; the answer as (status, headers, body)."""
    with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT_S) as connection:
        try:
            connection.sendall(request)
        except (BrokenPipeError, ConnectionResetError):
            pass  # refused before it was sent whole: its answer is still to be read
        response = http.client.HTTPResponse(connection, method=method if method == "HEAD" else "GET")
        try:
            response.begin()
            body = response.read()
        except socket.timeout:
            raise Fault(f"no answer within {TIMEOUT_S} s")
        except (http.client.HTTPException, ConnectionResetError) as error:
            raise Fault(f"no readable answer: {error!r}")
        return response.status, response.getheader("Content-Type", ""), body


WORD = re.compile(r"(?<![A-Za-z])[-+]?(nan|inf|infinity)(?![A-Za-z])", re.IGNORECASE)
NUMERIC_ATTRIBUTES = {"x", "y", "x1", "x2", "y1", "y2", "cx", "cy", "r", "rx", "ry", "width", "height", "d",
                      "points", "transform", "viewBox", "font-size", "stroke-width", "opacity", "fill-opacity",
                      "stroke-opacity", "offset", "dx", "dy"}


def no_constant(name):
    raise Fault(f"{name} in a JSON answer")


def check_answer(target, method, status, content_type, body):
    if status not in STATUSES:
        raise Fault(f"status {status}: {body[:300]!r}")
    if method == "HEAD":
        if body:
            raise Fault("a HEAD answer with a body")
        return
    # A raw request's target is whatever the server made of it: the kind of answer is not checked.
    path = target.split("?")[0] if target is not None else None
    asked_odd_numbers = target is None or WORD.search(unquote(target, errors="replace")) is not None
    if content_type.startswith("application/json"):
        try:
            answer = json.loads(body.decode("utf-8"), parse_constant=no_constant)
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            raise Fault(f"JSON that does not parse ({error}): {body[:300]!r}")
        if status != 200:
            error = answer.get("error") if isinstance(answer, dict) else None
            if not (isinstance(error, dict) and set(error) == {"parameter", "reason"}
                    and isinstance(error["reason"], str) and error["reason"]
                    and (error["parameter"] is None or isinstance(error["parameter"], str))):
                raise Fault(f"a refusal without error.parameter and error.reason: {answer!r}")
        elif path is not None and not path.startswith("/api/"):
            raise Fault("JSON where there should be a page or a chart")
    elif status != 200:
        raise Fault(f"a refusal that is not JSON ({content_type}): {body[:300]!r}")
    elif content_type.startswith("image/svg+xml"):
        try:
            text = body.decode("utf-8")
            root = ElementTree.fromstring(text)
        except (UnicodeDecodeError, ElementTree.ParseError) as error:
            raise Fault(f"SVG that is not well-formed XML ({error})")
        for element in root.iter():
            for name, value in element.attrib.items():
                if name.split("}")[-1] in NUMERIC_ATTRIBUTES and WORD.search(value):
                    raise Fault(f"{name}={value!r} in an SVG")
        if not asked_odd_numbers and WORD.search(text):
            raise Fault(f"NaN or infinity in an SVG: ...{text[max(0, WORD.search(text).start() - 80):][:160]}...")
    elif path is not None and (path.startswith("/api/") or path.startswith("/chart/")):
        raise Fault(f"an answer of type {content_type!r}")


def start_server(binary, folder):
    os.makedirs(os.path.join(folder, "hopwise"))
    with open(os.path.join(folder, "hopwise", "station.toml"), "w", encoding="utf-8") as station:
        station.write('name = "G4ABC"\nlocation = "IO91wm"\n\n[receivers]\nvk = "QF56"\n')
    environment = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, TMPDIR=folder, HOPWISE_DATE="1990-06-21")
    # Its standard error goes to a file: a pipe nobody reads could fill and stop the server.
    errors = open(os.path.join(folder, "stderr.txt"), "w+", encoding="utf-8", errors="replace")
    server = subprocess.Popen([binary, "--port", "0"], cwd=folder, env=environment, stdout=subprocess.PIPE,
                              stderr=errors, text=True)
    line = server.stdout.readline()
    found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not found:
        server.kill()
        server.wait()
        errors.seek(0)
        raise SystemExit(f"FAILED: the server did not start: {line!r} {errors.read()!r}")
    return server, int(found.group(1)), errors


def main():
    binary = os.path.abspath(sys.argv[1])
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else int(os.environ.get("HOPWISE_FUZZ_SEED", "2718"))
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    rng = random.Random(seed)
    failures = []
    seen = {}  # (status, type) -> how many: shown, so that a run that answers only refusals stands out
    with tempfile.TemporaryDirectory(prefix="hopwise_random_requests_") as folder:
        server, port, errors = start_server(binary, folder)
        try:
            cases = [("RAW", None, raw) for raw in raw_requests(port)]
            cases += [random_request(rng, port) for _ in range(count)]
            for number, (method, target, request) in enumerate(cases):
                try:
                    answer = exchange(port, request, method)
                    kind = (answer[0], answer[1].split(";")[0])
                    seen[kind] = seen.get(kind, 0) + 1
                    check_answer(target, method, *answer)
                except Fault as fault:
                    failures.append(f"request {number} (seed {seed}): {request[:200]!r}: {fault}")
                except OSError as error:
                    failures.append(f"request {number} (seed {seed}): {request[:200]!r}: {error!r}")
                if server.poll() is not None:
                    failures.append(f"request {number} (seed {seed}): the server ended, status {server.returncode}")
                    break
            # Still serving as it should.
            ordinary = (f"GET /api/sun?rx=51.5N,0.1W,London&tx=48.4,123.3,Victoria HTTP/1.1\r\n"
                        f"Host: 127.0.0.1:{port}\r\nConnection: close\r\n\r\n").encode()
            if server.poll() is None:
                status, _, body = exchange(port, ordinary, "GET")
                if status != 200 or "error" in json.loads(body):
                    failures.append(f"after the random requests (seed {seed}), an ordinary one got {status}")
        finally:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                failures.append("the server did not stop on SIGTERM")
            # A sanitizer's report, or anything else the server had to say about the requests.
            errors.seek(0)
            said = errors.read()
            errors.close()
            if said.strip():
                failures.append(f"the server wrote to standard error: {said[:2000]}")
    if failures:
        print(f"FAILED: {len(failures)} of {len(cases)} requests (seed {seed}):")
        for failure in failures[:40]:
            print("  " + failure)
        sys.exit(1)
    print(f"passed: {len(cases)} requests (seed {seed}):",
          ", ".join(f"{status} {kind or '-'} x{n}" for (status, kind), n in sorted(seen.items())))


if __name__ == "__main__":
    main()
