#!/usr/bin/env python3
"""The spots panel in a real browser: `hopwise serve` on a free loopback port, headless chromium through
chromium-driver. A spot log chosen with the file chooser is scored: the summary says what `hopwise spots` says for
the same log, and the map shows a dot in the colour of its SNR where each receiver is. A file that is no spot log,
dropped on the zone, is refused in the status line; a log dropped after it is scored. Nothing is stored. Saves a
screenshot into the folder given.

Usage: spots_drop_test.py HOPWISE_BINARY SOURCE_FOLDER SCREENSHOT_FOLDER
Exit status 0 passed, 1 failed, 77 skipped (no chromium, chromium-driver or selenium on this machine)."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

from harness import check, chromium_options, failures, png_pixels, start_chromium, start_server, stop_server

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def pixels(data):
    """Width, height and a pixel function (x, y) -> 'rrggbb' of a screenshot."""
    width, rows = png_pixels(data)
    return width, len(rows), lambda x, y: "%02x%02x%02x" % rows[y][x]


def square_centre(square):
    """The centre of a 4-character locator's square: latitude north, longitude east positive."""
    lon = (ord(square[0].upper()) - ord("A")) * 20 - 180 + int(square[2]) * 2 + 1
    lat = (ord(square[1].upper()) - ord("A")) * 10 - 90 + int(square[3]) + 0.5
    return lat, lon


def shown(value):
    return f"{value:.1f}".replace("-", "\u2212")


def browser(profile):
    return start_chromium(chromium_options(1280, 1400, profile, "--force-device-scale-factor=1"))


def settled(driver, timeout=120):
    """Waits for the panel to finish with a file; returns its state ('done' or 'error')."""
    WebDriverWait(driver, timeout).until(lambda d: d.execute_script(
        "return ['done', 'error'].includes(document.getElementById('spots-panel').dataset.state)"))
    return driver.execute_script("return document.getElementById('spots-panel').dataset.state")


def drop(driver, name, data):
    """A file dropped on the zone, as a browser's drag and drop hands it over."""
    driver.execute_script("""
      const [name, bytes] = arguments;
      document.getElementById('spots-panel').dataset.state = 'sending';
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      const zone = document.getElementById('spots-drop');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        zone.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
      }""", name, list(data))


def expected_answer(driver, binary, fixture):
    """What hopwise spots says of the log, with the options the page sent."""
    query = driver.execute_script("return document.getElementById('spots-panel').dataset.query")
    options = []
    for name, value in urllib.parse.parse_qsl(query, keep_blank_values=True):
        if name != "file":
            options += [f"--{name}", value]
    folder = tempfile.mkdtemp(prefix="hopwise-spots-cli-")
    try:
        run = subprocess.run([binary, "spots", os.path.basename(fixture)] + options + ["--format", "json"],
                             cwd=os.path.dirname(fixture), env=dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder),
                             capture_output=True, text=True, timeout=120)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if run.returncode != 0:
        raise SystemExit(f"FAILED: hopwise spots {fixture}: {run.stderr}")
    return json.loads(run.stdout)


def check_summary(driver, answer, what):
    text = driver.find_element(By.ID, "spots-summary").text
    summary = answer["summary"]
    called = f"Heard path-hours called open: {summary['open']} of {summary['pathHours']}"
    check(called in text, f"{what}: the summary gives the path-hours called open ({called!r} in {text!r})")
    spread = summary["predictedLessObservedSnr"]
    if spread is not None:
        median = f"Median predicted \u2212 observed SNR: {shown(spread['medianDb'])} dB"
        check(median in text, f"{what}: the summary gives the median difference ({median!r})")
    check(answer["inputs"]["file"] in text, f"{what}: the summary names the file")


def check_dots(driver, url, log, answer, shots):
    """Each receiver of the mapped hour is a dot in its SNR's colour at its square's centre."""
    image = driver.find_element(By.ID, "spots-map-image")
    loaded = driver.execute_script("return arguments[0].complete && arguments[0].naturalWidth", image)
    check(bool(loaded) and image.is_displayed(), "the map is shown")
    # The picture the page was given, asked for again as the page asked: its layout places the dots.
    query = driver.execute_script("return document.getElementById('spots-panel').dataset.query")
    with open(log, "rb") as data:
        request = urllib.request.Request(url.rstrip("/") + "/chart/spots.svg?" + query, data=data.read(),
                                         headers={"Content-Type": "application/octet-stream"})
    with urllib.request.urlopen(request, timeout=120) as answered:
        svg = answered.read().decode()
    check("HEARD, SNR DB:" in svg, "the map has the SNR legend")
    view = [float(v) for v in re.search(r'viewBox="([^"]+)"', svg)[1].split()]
    origin = [float(v) for v in re.search(r'id="map" transform="translate\(([^,]+),([^)]+)\)"', svg).groups()]
    sea_width = float(re.search(r'<rect id="sea" x="0" y="0" width="([0-9.]+)"', svg)[1])
    units_per_degree = sea_width / 360.0
    width, height, pixel = pixels(image.screenshot_as_png)
    scale = width / view[2]
    # The classes of the legend: below -20, -20 to -11, -10 to -1, 0 to 9, 10 or more.
    fills = [(-20, "2c7bb6"), (-10, "abd9e9"), (0, "ffffbf"), (10, "fdae61"), (float("inf"), "7b3294")]
    heard = [g for g in answer["groups"] if g["hourUtc"] == 12]
    check(len(heard) == 3, f"the mapped hour, 12 UTC, has three receivers ({len(heard)})")
    for group in heard:
        lat, lon = square_centre(group["rxSquare"])
        x = (origin[0] + (lon + 180.0) * units_per_degree) * scale
        y = (origin[1] + (90.0 - lat) * units_per_degree) * scale
        fill = next(colour for bound, colour in fills if group["observedSnrDb"] < bound)
        seen = pixel(int(x), int(y)) if 0 <= x < width and 0 <= y < height else "outside"
        check(seen == fill, f"{group['rxSquare']} (SNR {group['observedSnrDb']}) is a dot of #{fill} at "
                            f"{x:.0f}, {y:.0f} of the map (#{seen})")
    driver.execute_script("document.getElementById('spots-panel').scrollIntoView()")
    driver.save_screenshot(os.path.join(shots, "page-spots.png"))


def main():
    binary, source, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    # Three receivers far from the transmitter at the busiest hour (a receiver near it lies under its name).
    chosen = os.path.join(source, "tests", "browser", "fixtures", "psk_dx.csv")
    dropped = os.path.join(source, "tests", "spots", "fixtures", "wspr_query.tsv")
    folder = tempfile.mkdtemp(prefix="hopwise-spots-page-")
    profile = tempfile.mkdtemp(prefix="hopwise-chromium-")
    server, url = start_server(binary, folder)
    driver = None
    try:
        driver = browser(profile)
        driver.get(url)
        WebDriverWait(driver, 20).until(lambda d: d.execute_script(
            "const p = document.getElementById('spots-panel'); return p && p.dataset.state === 'idle'"))
        # Once placed in the empty cell of the hidden targets panel, between the path and the charts.
        below = driver.execute_script("""
          const top = (id) => document.getElementById(id).getBoundingClientRect();
          return top('spots-panel').top >= top('map-panel').bottom;""")
        check(below, "the spots panel comes after the coverage map")
        hint = driver.find_element(By.ID, "spots-drop").text
        check("Drop a spots file (WSPR, PSK Reporter CSV)" in hint, f"the drop zone says what it takes ({hint!r})")
        shown_before = driver.find_element(By.ID, "spots-map-image").is_displayed()
        check(not shown_before, "before a log is sent there is no map (no broken picture with its alt text)")

        # Chosen with the file chooser (the browser's own file input, given the path).
        driver.find_element(By.ID, "spots-file").send_keys(chosen)
        check(settled(driver) == "done", "a chosen PSK Reporter export is scored")
        answer = expected_answer(driver, binary, chosen)
        check_summary(driver, answer, "chosen")
        check_dots(driver, url, chosen, answer, shots)

        # A file that is no spot log, dropped: refused in the status line, with the server's one line.
        drop(driver, "photo.png", b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR")
        check(settled(driver) == "error", "a dropped file that is no spot log is refused")
        status = driver.find_element(By.ID, "status").text
        check(status == "photo.png: 'photo.png' is not a text file", f"the status line says why ({status!r})")
        check(driver.execute_script("return document.getElementById('status').classList.contains('error')"),
              "the refusal is shown as an error")

        # A file over the server's bound is refused by the page itself, without sending it.
        sent = driver.execute_script("""
          const limits = await (await fetch('/api/limits')).json();
          const panel = document.getElementById('spots-panel');
          panel.dataset.state = 'sending';
          const before = panel.dataset.query;
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(limits.spotLogBytes + 1)], 'huge.csv'));
          document.getElementById('spots-drop').dispatchEvent(
            new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
          return panel.dataset.query !== before;""")
        check(settled(driver) == "error" and not sent, "a file over the bound is not sent")
        status = driver.find_element(By.ID, "status").text
        check(status == "huge.csv: larger than the 16 MiB a spot log may be", f"the status line says so ({status!r})")

        # A WSPR web query's table, dropped: scored, and the refusal's message cleared.
        with open(dropped, "rb") as log:
            drop(driver, os.path.basename(dropped), log.read())
        check(settled(driver) == "done", "a dropped WSPR query table is scored")
        check_summary(driver, expected_answer(driver, binary, dropped), "dropped")
        check(driver.find_element(By.ID, "status").text == "", "the refusal's message is cleared")
        severe = [entry for entry in driver.get_log("browser")
                  if entry["level"] == "SEVERE" and "status of 400" not in entry["message"]]
        check(not severe, f"no errors in the browser's console {severe}")
    finally:
        if driver is not None:
            driver.quit()
        status = stop_server(server)
        check(status == 0, f"the server stops cleanly (status {status})")
        check(not os.listdir(folder), f"the server stored nothing in its folder or TMPDIR ({os.listdir(folder)})")
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print(f"FAILED: {len(failures)} check(s)")
        return 1
    print("passed; screenshot in " + shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
