#!/usr/bin/env python3
"""The web page in a real browser: `hopwise serve` on a free loopback port, headless chromium driven through
chromium-driver. Enters a path, moves the hour slider with the keyboard, and checks that the band chart and the
coverage map follow; a cell's numbers show on focus; the page works at phone size and in dark mode. Saves
screenshots into the folder given.

Usage: page_test.py HOPWISE_BINARY SCREENSHOT_FOLDER
Exit status 0 passed, 1 failed, 77 skipped (no chromium, chromium-driver or selenium on this machine)."""
import json
import math
import os
import re
import shutil
import sys
import tempfile
import time
import urllib.request

from harness import check, chromium_options, failures, png_pixels, start_chromium, start_server, stop_server

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait


# The browser's clock set to a moment (UTC, "2026-12-24T16:30") before the page loads: Date then counts on from
# it, as the server's clock does from HOPWISE_NOW. shiftClock(ms) moves it on at once; the page's timers fall due
# by this clock, so that those it moves past run then, as they would have had the time passed.
CLOCK = """(() => {
  const RealDate = Date;
  let offset = RealDate.parse('%s:00Z') - RealDate.now();
  class ClockDate extends RealDate {
    constructor(...given) { if (given.length === 0) super(RealDate.now() + offset); else super(...given); }
    static now() { return RealDate.now() + offset; }
  }
  window.Date = ClockDate;
  const realSet = window.setTimeout.bind(window), realClear = window.clearTimeout.bind(window);
  const waiting = new Map();
  window.setTimeout = (callback, delay, ...args) => {
    if (typeof callback !== 'function') return realSet(callback, delay, ...args);
    const id = realSet(() => { waiting.delete(id); callback(...args); }, delay);
    waiting.set(id, {due: ClockDate.now() + (Number(delay) || 0), run: () => callback(...args)});
    return id;
  };
  window.clearTimeout = (id) => { waiting.delete(id); realClear(id); };
  window.shiftClock = (ms) => {
    offset += ms;
    for (const [id, timer] of [...waiting]) {
      if (timer.due <= ClockDate.now()) {
        waiting.delete(id);
        realClear(id);
        timer.run();
      }
    }
  };
})();"""


def browser(width, height, dark, phone=False, now=None):
    flags = ["--force-dark-mode", "--blink-settings=preferredColorScheme=0"] if dark else []
    options = chromium_options(width, height, profiles.mkdtemp(), *flags)
    if phone:
        # A window cannot be made this narrow; the phone's screen is emulated.
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": width, "height": height, "pixelRatio": 2, "touch": True}})
    driver = start_chromium(options)
    if now:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": CLOCK % now})
    return driver


def ready(driver, timeout=60):
    WebDriverWait(driver, timeout).until(
        lambda d: d.execute_script("return document.body.dataset.state === 'ready'"))


def state(driver):
    return driver.execute_script("""
      const bands = document.querySelector('#bands-chart svg');
      const map = document.querySelector('#map-chart svg');
      const mark = document.getElementById('hour-mark');
      return {bands: bands ? bands.outerHTML.length : 0,
              cells: bands ? bands.querySelectorAll('rect.cell').length : 0,
              markHour: mark ? mark.getAttribute('data-hour') : null,
              markX: mark ? mark.getAttribute('x') : null,
              map: map ? map.outerHTML : '',
              mapHour: map ? map.getAttribute('data-hour') : null,
              summary: document.getElementById('summary').textContent,
              status: document.getElementById('status').textContent};""")



class Profiles:
    """Fresh browser profile folders, removed at the end."""

    def __init__(self):
        self.folders = []

    def mkdtemp(self):
        self.folders.append(tempfile.mkdtemp(prefix="hopwise-chromium-"))
        return self.folders[-1]

    def remove(self):
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)


profiles = Profiles()


PLACE = re.compile(r"(\d+\.\d+)([NS])[ ,](\d+\.\d+)([EW])")


def east_positive(match):
    lat = float(match[1]) * (1 if match[2] == "N" else -1)
    lon = float(match[3]) * (1 if match[4] == "E" else -1)
    return lat, lon


def map_clicks(driver, url):
    """Real clicks (which also focus the map) on two places: each readout is the clicked cell's own numbers."""
    svg = driver.find_element(By.CSS_SELECTOR, "#map-chart svg")
    query = driver.execute_script("return document.getElementById('map-chart').dataset.query")
    with urllib.request.urlopen(url.rstrip("/") + "/api/map?" + query, timeout=60) as answer:
        numbers = json.load(answer)
    step = numbers["grid"]["stepDeg"]
    cells = numbers["hours"][0]["cells"]
    readouts = []
    for name, dx, dy in [("western Europe", 0.52, 0.28), ("South America", 0.33, 0.68)]:
        svg = driver.find_element(By.CSS_SELECTOR, "#map-chart svg")
        size = svg.size
        ActionChains(driver).move_to_element_with_offset(
            svg, int((dx - 0.5) * size["width"]), int((dy - 0.5) * size["height"])).click().perform()
        ready(driver)
        WebDriverWait(driver, 60).until(lambda d: "km at" in d.find_element(By.ID, "map-readout").text)
        readout = driver.find_element(By.ID, "map-readout").text
        clicked = PLACE.search(driver.find_element(By.ID, "rx").get_attribute("value"))
        shown = PLACE.search(readout)
        if not clicked or not shown:
            check(False, f"a click on {name} reads out a place ({readout!r})")
            continue
        (lat, lon), (cell_lat, cell_lon) = east_positive(clicked), east_positive(shown)
        check(abs(lat - cell_lat) <= step and abs(lon - cell_lon) <= step,
              f"a click on {name} ({lat:.1f}, {lon:.1f} E) reads out that cell ({readout!r})")
        # The numbers are that cell's (longitudes west positive in the answer).
        cell = min(cells, key=lambda c: abs(c["latitudeDeg"] - cell_lat) + abs(-c["longitudeDeg"] - cell_lon))
        check(f"{cell['distanceKm']:.0f} km at {cell['bearingDeg']:.0f}°" in readout,
              f"the readout gives the clicked cell's distance and bearing ({cell['distanceKm']:.0f} km)")
        readouts.append(readout)
    check(len(readouts) == 2 and readouts[0] != readouts[1], "two clicks give two readouts")
    driver.execute_script("document.getElementById('map-panel').scrollIntoView()")
    driver.save_screenshot(os.path.join(shots_folder, "page-map-click.png"))


def along_great_circle(start, end, long_path, fraction):
    """The point `fraction` of the way from `start` to `end` ((latitude, longitude EAST positive) in degrees) on
    the short great circle between them, or on the long one: the rest of the same circle."""
    def vector(lat, lon):
        lat, lon = math.radians(lat), math.radians(lon)
        return [math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat)]
    a, b = vector(*start), vector(*end)
    cosine = sum(x * y for x, y in zip(a, b))
    angle = math.acos(max(-1.0, min(1.0, cosine)))
    toward = [y - cosine * x for x, y in zip(a, b)]
    length = math.sqrt(sum(x * x for x in toward))
    toward = [x / length for x in toward]
    turn = -fraction * (2 * math.pi - angle) if long_path else fraction * angle
    point = [math.cos(turn) * x + math.sin(turn) * y for x, y in zip(a, toward)]
    return math.degrees(math.asin(point[2])), math.degrees(math.atan2(point[1], point[0]))


PATH_COLOUR = (0xb0, 0x17, 0x8a)  # the map's receivers and the path to them


def map_path(driver, shots, tx, rx):
    """The server's map marks the receiver and draws the great-circle path to it, the long one when long path is
    ticked: the path's colour a quarter, half and three quarters of the way along it, and not halfway along the
    other way round. The page draws no receiver of its own over the server's."""
    for long_path in (False, True):
        if long_path:
            driver.execute_script("const l = document.getElementById('long'); l.checked = true;"
                                  "l.dispatchEvent(new Event('change'));")
            ready(driver)
        driver.execute_script("document.getElementById('map-panel').scrollIntoView()")
        svg = driver.find_element(By.CSS_SELECTOR, "#map-chart svg")
        frame, marks = driver.execute_script("""
          const svg = document.querySelector('#map-chart svg'), box = svg.getBoundingClientRect();
          const sea = svg.querySelector('#map > rect#sea').getBoundingClientRect();
          return [{x: sea.left - box.left, y: sea.top - box.top, w: sea.width, h: sea.height},
                  [svg.querySelectorAll('#receivers .receiver').length, svg.querySelectorAll('.rx-mark').length]];""")
        width, rows = png_pixels(svg.screenshot_as_png)
        scale = width / driver.execute_script("return document.querySelector('#map-chart svg')"
                                              ".getBoundingClientRect().width")

        def drawn_at(lat, lon_east):
            x = (frame["x"] + (lon_east + 180) / 360 * frame["w"]) * scale
            y = (frame["y"] + (90 - lat) / 180 * frame["h"]) * scale
            near = [rows[j][i] for j in range(int(y) - 4, int(y) + 5) for i in range(int(x) - 4, int(x) + 5)
                    if 0 <= j < len(rows) and 0 <= i < width]
            return any(all(abs(c - p) < 45 for c, p in zip(colour, PATH_COLOUR)) for colour in near)

        way = "long" if long_path else "short"
        along = [drawn_at(*along_great_circle(tx, rx, long_path, f)) for f in (0.25, 0.5, 0.75)]
        other = drawn_at(*along_great_circle(tx, rx, not long_path, 0.5))
        check(all(along) and not other,
              f"the map draws the {way} path between the transmitter and the receiver ({along}, other way {other})")
        check(marks == [1, 0], f"the receiver is the server's mark alone ({marks})")
        driver.save_screenshot(os.path.join(shots, f"page-map-{way}-path.png"))
    driver.execute_script("const l = document.getElementById('long'); l.checked = false;"
                          "l.dispatchEvent(new Event('change'));")
    ready(driver)


def api(url, target):
    with urllib.request.urlopen(url.rstrip("/") + target, timeout=60) as answer:
        return json.load(answer)


def best_band_at(plan, hour):
    return next(h["bestBand"] for h in plan["targets"][0]["hours"] if h["hourUtc"] == hour)


STATION_NOW = "2026-12-24T16:30"


def station_page(binary, shots):
    """A station file of 100 W from a vertical antenna, a sunspot number of 80 and three receivers: the page starts
    from it, at the current hour and date, names the best band now, and plans the receivers in its Targets panel."""
    folder = tempfile.mkdtemp(prefix="hopwise-station-")
    os.makedirs(os.path.join(folder, "hopwise"))
    station = ('name = "G4ABC"\nlocation = "IO91wm"\npower_kw = 0.1\nantenna = "vertical"\nssn = 80\n'
               '[receivers]\nw1 = "FN31pr,Boston"\nvk = "QF56,Sydney"\nja = "PM95,Tokyo"\n')
    with open(os.path.join(folder, "hopwise", "station.toml"), "w") as out:
        out.write(station)
    server, url = start_server(binary, folder, now=STATION_NOW)
    driver = None
    try:
        driver = browser(1280, 1000, dark=False, now=STATION_NOW)
        driver.get(url)
        ready(driver)
        opened = driver.execute_script("return [document.getElementById('date').value,"
                                       "document.getElementById('hour').value]")
        check(opened == ["2026-12-24", "16"], f"the page opens at the current date and hour ({opened})")
        power = driver.find_element(By.ID, "power-value").text
        check(power == "100 W (station file)", f"the power is the station file's ({power!r})")
        solar = driver.find_element(By.ID, "ssn-value").text
        check(solar == "80 (station file)", f"the sunspot number is the station file's ({solar!r})")
        bandwidth = driver.execute_script("return [...document.querySelectorAll('.bandwidth')].map(e => e.textContent)")
        check(bandwidth == ["2500 Hz"], f"the SNR's bandwidth is the server's ({bandwidth})")
        offered = driver.execute_script("return [...document.getElementById('receivers').options].map(o => o.value)")
        check(offered == ["", "w1", "vk", "ja"], f"the station file's receivers are offered ({offered})")

        # The Targets panel: one strip per receiver, the current hour framed.
        WebDriverWait(driver, 60).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#targets-chart svg rect.cell"))
        strips = driver.execute_script("""
          const ids = [...document.querySelectorAll('#targets-chart svg rect.cell')].map((c) => c.id);
          return [...new Set(ids.map((id) => id.split('-')[2]))];""")
        check(strips == ["0", "1", "2"], f"the Targets panel has a strip per receiver ({strips})")
        check(bool(driver.find_elements(By.ID, "plan-now-column")), "the Targets panel frames the current hour")
        driver.execute_script("document.getElementById('targets-panel').scrollIntoView()")
        driver.save_screenshot(os.path.join(shots, "page-targets.png"))

        driver.execute_script("const r = document.getElementById('receivers'); r.value = 'w1';"
                              "r.dispatchEvent(new Event('change'));")
        ready(driver)
        check(driver.find_element(By.ID, "rx").get_attribute("value") == "w1", "a picked receiver is the receiver")
        # The page's answer is the API's for that station, and not the one at 1 kW or of its own solar figure.
        same, louder, own = driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          const ask = (tail) => fetch(`/api/bands?rx=w1&date=${document.getElementById('date').value}${tail}`)
                                  .then((r) => r.json()).then((j) => JSON.stringify(j));
          Promise.all([ask('&power=0.1&tx-antenna=vertical&ssn=80'), ask('&power=1'), ask('&ssn=100')])
            .then(([station, kw, ssn]) => {
              const page = JSON.stringify(bandsAnswer);
              done([page === station, page === kw, page === ssn]);
            });""")
        check(same and not louder and not own,
              "the page's first answer is the API's for the station file (100 W, sunspot number 80)")
        summary = driver.find_element(By.ID, "summary").text
        check("Boston" in summary and "G4ABC" in summary, "the summary names the station and the picked receiver")
        best = best_band_at(api(url, "/api/plan?rx=w1&date=2026-12-24&from=0"), 16)
        check(f"Best band now (16 UTC)\n{best}:" in summary, f"the summary names the plan's best band now ({best})")
        driver.execute_script("const m = document.getElementById('mode'); m.value = 'ft8';"
                              "m.dispatchEvent(new Event('change'));")
        ready(driver)
        summary = driver.find_element(By.ID, "summary").text
        best = best_band_at(api(url, "/api/plan?rx=w1&date=2026-12-24&from=0&mode=ft8&noise=residential"), 16)
        named = f"Best band for FT8 now (16 UTC)\n{best}:" if best else "Best band for FT8 now (16 UTC)\nnone readable"
        check(named in summary, f"the summary names the plan's best band for FT8 now ({best})")
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(os.path.join(shots, "page-station-file.png"))

        # A click on the strip of the second receiver, three hours on, opens that path at that hour.
        driver.execute_script("document.getElementById('targets-panel').scrollIntoView()")
        cell = driver.find_element(By.ID, "plan-cell-1-3")
        ActionChains(driver).move_to_element(cell).click().perform()
        ready(driver)
        opened = driver.execute_script("return [document.getElementById('rx').value, document.getElementById('hour').value,"
                                       "document.querySelectorAll('#bands-chart svg rect.cell').length]")
        check(opened == ["vk", "19", 240], f"a click on a target's strip opens its path at that hour ({opened})")
        check("Sydney" in driver.find_element(By.ID, "summary").text, "the summary is that target's")

        # A solar figure moved on the slider, and a power, stand over the file's.
        driver.execute_script("const s = document.getElementById('ssn-slider'); s.value = '120';"
                              "s.dispatchEvent(new Event('input'));"
                              "const p = document.getElementById('power'); p.value = '6';"
                              "p.dispatchEvent(new Event('input'));")
        ready(driver)
        power = driver.find_element(By.ID, "power-value").text
        address = driver.execute_script("return location.hash")
        check(power == "1 kW" and "power=1" in address, f"a chosen power stands over the station file's ({power!r})")
        check("ssn=120" in address and driver.find_element(By.ID, "ssn-value").text == "120",
              "a chosen sunspot number stands over the station file's")
        driver.quit()
        driver = None
        phone_page(url, shots)
    finally:
        if driver is not None:
            driver.quit()
        status = stop_server(server)
        check(status == 0, f"the station file's server stops cleanly (status {status})")
        with open(os.path.join(folder, "hopwise", "station.toml")) as kept:
            check(kept.read() == station and os.listdir(folder) == ["hopwise"], "the station file is only read")
        shutil.rmtree(folder, ignore_errors=True)


def boxes(driver, *ids):
    return driver.execute_script("""
      return [...arguments].map((id) => {
        const e = id.startsWith('.') ? document.querySelector(id) : document.getElementById(id);
        const r = e.getBoundingClientRect();
        return {top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height};
      });""", *ids)


def phone_page(url, shots):
    """At phone size: a receiver entered folds the form so that the answer is on the first screen; the status line
    stays clear of the pinned sliders; the band names stay in view when the band chart scrolls sideways."""
    driver = browser(390, 844, dark=False, phone=True, now=STATION_NOW)
    try:
        driver.get(url)
        ready(driver)
        rx = driver.find_element(By.ID, "rx")
        rx.send_keys("FN31pr", Keys.ENTER)
        ready(driver)
        height = driver.execute_script("return window.innerHeight")
        summary, sliders = boxes(driver, "summary-panel", ".sliders")
        folded = driver.execute_script("return [document.getElementById('rx').offsetHeight,"
                                       "document.getElementById('inputs-folded').hidden]")
        check(folded == [0, False], f"a receiver entered folds the form away on a phone ({folded})")
        check(0 <= summary["top"] < sliders["top"] - 100 and sliders["bottom"] <= height + 1,
              f"the answer is on the first screen after the receiver is entered ({summary['top']:.0f} px)")
        driver.save_screenshot(os.path.join(shots, "page-phone-answer.png"))

        # The band chart scrolled sideways keeps its band names in view.
        scrolled = driver.execute_script("const c = document.getElementById('bands-chart'); c.scrollIntoView();"
                                         "c.scrollLeft = c.scrollWidth; return c.scrollLeft")
        time.sleep(0.2)
        chart, labels, svg = boxes(driver, "bands-chart", "band-labels", ".band-row > svg")
        names = driver.execute_script("return document.getElementById('band-labels').textContent")
        check(scrolled > 150 and svg["left"] < chart["left"] - 150 and abs(labels["left"] - chart["left"]) < 2
              and labels["right"] > chart["left"] + 20 and "160M" in names and "10M" in names,
              f"the band names stay in view when the band chart scrolls sideways by {scrolled} px "
              f"(chart at {chart['left']:.0f} px, names at {labels['left']:.0f}..{labels['right']:.0f} px)")
        driver.save_screenshot(os.path.join(shots, "page-phone-scrolled.png"))

        # The form opens again; a refusal on the status line shows above the sliders, at either end of the page.
        driver.execute_script("window.scrollTo(0, 0)")
        driver.find_element(By.ID, "inputs-open").click()
        check(driver.find_element(By.ID, "rx").is_displayed(), "the folded form opens again")
        solar = driver.find_element(By.ID, "solar")
        solar.clear()
        solar.send_keys("5000", Keys.TAB)
        ready(driver)
        for end, scroll in [("top", "0"), ("foot", "document.documentElement.scrollHeight")]:
            driver.execute_script(f"window.scrollTo(0, {scroll})")
            time.sleep(0.2)
            status, sliders = boxes(driver, "status", ".sliders")
            text = driver.find_element(By.ID, "status").text
            check(text.startswith("ssn:") and status["height"] > 0 and 0 <= status["top"]
                  and status["bottom"] <= sliders["top"] + 0.5,
                  f"the status line is clear of the pinned sliders at the {end} of the page ({text!r})")
        driver.save_screenshot(os.path.join(shots, "page-phone-status.png"))
    finally:
        driver.quit()


MIDNIGHT_NOW = "2026-12-24T23:30"


def readability_and_clock(binary, shots):
    """A station file naming a mode and a noise: the page offers them as its first choices, sends what it shows
    (nothing, so that the server takes the file's) and names the best band for that mode, until another is chosen.
    Left open past midnight, it moves its date and hour on to now, but not those chosen. The server's clock stays
    at its start: only the page's is moved on."""
    folder = tempfile.mkdtemp(prefix="hopwise-mode-")
    os.makedirs(os.path.join(folder, "hopwise"))
    with open(os.path.join(folder, "hopwise", "station.toml"), "w") as out:
        out.write('name = "G4ABC"\nlocation = "IO91wm"\nmode = "FT8"\nnoise = "rural"\n')
    server, url = start_server(binary, folder, now=MIDNIGHT_NOW)
    driver = None
    rx = "FN31pr,Boston"

    def best_now(date, hour, summary, readability):
        mode, noise = readability
        best = best_band_at(api(url, f"/api/plan?rx={rx}&date={date}&from=0&mode={mode}&noise={noise}"), hour)
        named = f"Best band for {mode.upper()} now ({hour} UTC)\n" + (f"{best}:" if best else "none readable")
        return named in summary and f"{noise} noise" in summary, best

    def answers_as_asked(date, readability):
        mode, noise = readability
        return driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          fetch(arguments[0]).then((r) => r.json())
            .then((j) => done(JSON.stringify(j) === JSON.stringify(bandsAnswer)));""",
            f"/api/bands?rx={rx}&date={date}&mode={mode}&noise={noise}")

    def chosen(id, value):
        driver.execute_script(f"const e = document.getElementById('{id}'); e.value = '{value}';"
                              "e.dispatchEvent(new Event('change'));")
        ready(driver)

    def now_shown():
        return driver.execute_script("return [document.getElementById('date').value,"
                                     "document.getElementById('hour').value,"
                                     "document.getElementById('hour-value').textContent, location.hash]")

    try:
        driver = browser(1280, 1000, dark=False, now=MIDNIGHT_NOW)
        driver.get(url)
        ready(driver)
        lists = driver.execute_script("""return ['mode', 'noise'].map((id) => {
          const list = document.getElementById(id);
          return [list.value, list.selectedOptions[0].textContent, list.options[1].textContent]; });""")
        check(lists == [["", "Station file: FT8 (−21 dB)", "WSPR (−28 dB)"], ["", "Station file: rural", "City"]],
              f"the mode and noise lists show the station file's ({lists})")
        driver.find_element(By.ID, "rx").send_keys(rx, Keys.ENTER)
        ready(driver)
        named, best = best_now("2026-12-24", 23, driver.find_element(By.ID, "summary").text, ("ft8", "rural"))
        check(named, f"the summary names the best band for the station file's mode and noise ({best})")
        check(answers_as_asked("2026-12-24", ("ft8", "rural")), "the page's answer is the API's for FT8 in rural noise")
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(os.path.join(shots, "page-station-mode.png"))

        # Choices of the page's own win over the file's, the noise still the file's until it is chosen too.
        for readability in [("cw", "rural"), ("cw", "city")]:
            chosen("mode", readability[0])
            if readability[1] == "city":
                chosen("noise", "city")
            named, best = best_now("2026-12-24", 23, driver.find_element(By.ID, "summary").text, readability)
            check(named and answers_as_asked("2026-12-24", readability),
                  f"a chosen {' and '.join(readability)} win over the station file's ({best})")
        check("mode=cw&noise=city" in driver.execute_script("return location.hash"), "the address keeps them")

        # Past midnight the page's date and hour are now's: its slider, the band chart's mark and the summary.
        driver.execute_script("shiftClock(60 * 60 * 1000)")
        ready(driver)
        date, hour, hour_text, address = now_shown()
        mark = driver.execute_script("return document.getElementById('hour-mark').getAttribute('data-hour')")
        named, best = best_now("2026-12-25", 0, driver.find_element(By.ID, "summary").text, ("cw", "city"))
        check([date, hour, hour_text, mark] == ["2026-12-25", "0", "0 UTC", "0"] and named,
              f"past midnight the page moves on to now: {date} {hour_text}, the best band now {best}")
        check("date=" not in address and "hour=" not in address, f"the address names no time ({address})")
        driver.save_screenshot(os.path.join(shots, "page-clock-moved.png"))

        # The hour moved by the user stays where it was put; the date, not chosen, still follows.
        driver.find_element(By.ID, "hour").send_keys(Keys.ARROW_RIGHT * 3)
        ready(driver)
        driver.execute_script("shiftClock(24 * 60 * 60 * 1000)")
        ready(driver)
        date, hour, hour_text, address = now_shown()
        summary = driver.find_element(By.ID, "summary").text
        check([date, hour] == ["2026-12-26", "3"] and "Best band for CW at 3 UTC" in summary and "hour=3" in address,
              f"a day on, the hour put on the slider stays and the date follows ({date} {hour_text})")
        # A date chosen stays too.
        chosen("date", "2026-12-26")
        driver.execute_script("shiftClock(24 * 60 * 60 * 1000)")
        ready(driver)
        date, hour, _, address = now_shown()
        check([date, hour] == ["2026-12-26", "3"] and "date=2026-12-26" in address,
              f"a chosen date stays when the day turns ({date})")
    finally:
        if driver is not None:
            driver.quit()
        status = stop_server(server)
        check(status == 0, f"the server of the station file's mode stops cleanly (status {status})")
        shutil.rmtree(folder, ignore_errors=True)


MAIN_NOW = "2026-12-24T12:30"


def main():
    binary, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    global shots_folder
    shots_folder = shots
    folder = tempfile.mkdtemp(prefix="hopwise-page-")
    server, url = start_server(binary, folder, now=MAIN_NOW)
    driver = None
    try:
        driver = browser(1280, 1000, dark=False, now=MAIN_NOW)
        driver.get(url)
        WebDriverWait(driver, 20).until(lambda d: d.find_element(By.ID, "rx"))
        # A path typed as an operator would.
        tx = driver.find_element(By.ID, "tx")
        tx.send_keys("48.4N,123.3W,Victoria")
        rx = driver.find_element(By.ID, "rx")
        rx.send_keys("51.5N,0.1W,London", Keys.TAB)
        date = driver.find_element(By.ID, "date")
        driver.execute_script("arguments[0].value = '1990-12-21';"
                              "arguments[0].dispatchEvent(new Event('change'));", date)
        ready(driver)
        before = state(driver)
        check(before["cells"] == 240, f"the band chart shows 10 bands by 24 hours ({before['cells']} cells)")
        check("7662 km" in before["summary"], "the summary gives the distance")
        check("Victoria" in before["summary"] and "London" in before["summary"], "the summary names both ends")
        check(before["markHour"] == "12", "the chart marks the slider's hour")
        map_served = "data-hour" in before["map"]
        check(bool(before["map"]), "the map panel shows a map")
        if map_served:
            map_path(driver, shots, (48.4, -123.3), (51.5, -0.1))

        # The hour slider, moved with the keyboard.
        slider = driver.find_element(By.ID, "hour")
        slider.send_keys(Keys.ARROW_RIGHT * 6)
        ready(driver)
        after = state(driver)
        check(after["markHour"] == "18" and after["markX"] != before["markX"],
              "the band chart's hour mark follows the slider to 18 UTC")
        check(after["summary"] != before["summary"] and "18 UTC" in after["summary"],
              "the summary follows the hour")
        if map_served:
            check(after["mapHour"] == "18" and after["map"] != before["map"], "the coverage map follows the hour")
        else:
            print("note: the server draws no coverage map yet (/chart/map.svg is 404); the world grid stands in")

        # Text alternative: a focused cell reads out its numbers; the arrow keys move between the cells.
        driver.execute_script("document.getElementById('cell-20M-18').focus()")
        readout = driver.find_element(By.ID, "bands-readout").text
        check(readout.startswith("20M at 18 UTC"), f"a focused cell reads out its numbers ({readout!r})")
        driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN, Keys.ARROW_RIGHT)
        readout = driver.find_element(By.ID, "bands-readout").text
        check(readout.startswith("17M at 19 UTC"), f"the arrow keys move to the next cell ({readout!r})")

        # The map's text alternative: the keyboard's cursor reads out the cell's numbers.
        if map_served:
            chart = driver.find_element(By.ID, "map-chart")
            chart.send_keys(Keys.ARROW_LEFT * 4)
            WebDriverWait(driver, 60).until(
                lambda d: "km at" in d.find_element(By.ID, "map-readout").text)
            readout = driver.find_element(By.ID, "map-readout").text
            check("% of days" in readout or "no mode" in readout or "first hop" in readout,
                  f"the map's cell under the cursor reads out its numbers ({readout!r})")

        # The antennas: vertical ones change the band chart.
        chart_before = driver.execute_script("return document.querySelector('#bands-chart svg').outerHTML")
        driver.execute_script("const a = document.getElementById('antenna'); a.value = 'vertical';"
                              "a.dispatchEvent(new Event('change'));")
        ready(driver)
        check(driver.execute_script("return document.querySelector('#bands-chart svg').outerHTML") != chart_before,
              "vertical antennas change the band chart")

        # A mode: the band chart shades by readable % days, the summary names the best band for it.
        chart_before = driver.execute_script("return document.querySelector('#bands-chart svg').outerHTML")
        driver.execute_script("const m = document.getElementById('mode'); m.value = 'ft8';"
                              "m.dispatchEvent(new Event('change'));")
        ready(driver)
        moded = state(driver)
        check("Best band for FT8 at 18 UTC" in moded["summary"], f"the summary names the best band for FT8")
        check(driver.execute_script("return document.querySelector('#bands-chart svg').outerHTML") != chart_before,
              "a mode shades the band chart by readable % days")
        check("mode=ft8" in driver.execute_script("return location.hash"), "the mode is kept in the page's address")
        driver.execute_script("const m = document.getElementById('mode'); m.value = '';"
                              "m.dispatchEvent(new Event('change'));")
        ready(driver)
        check("Best band for" not in state(driver)["summary"], "no mode, no readability in the summary")

        # A bad input is named, and the page keeps working.
        driver.execute_script("const k = document.getElementById('solar-kind'); k.value = 'ssn';"
                              "k.dispatchEvent(new Event('change'));")
        ready(driver)
        solar = driver.find_element(By.ID, "solar")
        solar.clear()
        solar.send_keys("5000", Keys.TAB)
        ready(driver)
        refused = state(driver)
        check(refused["status"].startswith("ssn:"), f"a refused value is named ({refused['status']!r})")
        check(solar.get_attribute("aria-invalid") == "true", "the refused input is marked")
        solar.clear()
        solar.send_keys("150", Keys.TAB)
        ready(driver)
        check(state(driver)["status"] == "", "a corrected value clears the message")

        # The receiver set by clicking the map.
        chart = driver.find_element(By.ID, "map-chart")
        driver.execute_script("arguments[0].scrollIntoView()", chart)
        driver.execute_script("""
          const svg = document.querySelector('#map-chart svg');
          const box = svg.getBoundingClientRect();
          svg.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: box.left + box.width * 0.3,
                                                     clientY: box.top + box.height * 0.35}));""")
        ready(driver)
        check(driver.find_element(By.ID, "rx").get_attribute("value") != "51.5N,0.1W,London",
              "a click on the map sets the receiver")
        if map_served:
            map_clicks(driver, url)
        # A receiver in signed degrees is shown as it was read, west positive, with the note.
        rx = driver.find_element(By.ID, "rx")
        rx.clear()
        rx.send_keys("40.7,-74.0", Keys.TAB)
        ready(driver)
        read = driver.find_element(By.ID, "rx-read").text
        check("40.70N 74.00E" in read and "west positive" in read, f"a signed receiver is shown as read ({read})")
        told = driver.find_element(By.ID, "tx-read").text
        check("48.40N 123.30W (CN88" in told and "west positive" not in told,
              f"a place with suffixes is shown as read, without the note ({told})")
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(os.path.join(shots, "page-desktop.png"))
        severe = [entry for entry in driver.get_log("browser")
                  if entry["level"] == "SEVERE" and not (not map_served and "map.svg" in entry["message"])
                  and "status of 400" not in entry["message"]]
        check(not severe, f"no errors in the browser's console {severe}")
        driver.quit()

        # Phone size, dark mode.
        driver = browser(390, 844, dark=True, phone=True, now=MAIN_NOW)
        driver.get(url.rstrip("/") + "/#tx=51.5N,0.1W,London&rx=40.7N,74.0W,New%20York&date=2026-12-24&ssn=150&hour=18")
        ready(driver)
        phone = state(driver)
        check(phone["cells"] == 240, "the band chart is there on a phone-sized screen")
        width, screen = driver.execute_script(
            "return [document.documentElement.scrollWidth, window.innerWidth]")
        check(screen == 390 and width <= screen, f"the page itself does not scroll sideways on a phone ({width} px)")
        dark = driver.execute_script("return getComputedStyle(document.body).backgroundColor")
        check(dark != "rgb(246, 247, 249)", f"dark mode darkens the page ({dark})")
        driver.execute_script("document.getElementById('bands-panel').scrollIntoView()")
        driver.save_screenshot(os.path.join(shots, "page-phone-dark.png"))
    finally:
        if driver is not None:
            driver.quit()
        status = stop_server(server)
        check(status == 0, f"the server stops cleanly on SIGTERM (status {status})")
        check(not os.listdir(folder), "the server left nothing in its folder")
        shutil.rmtree(folder, ignore_errors=True)
        profiles.remove()
    station_page(binary, shots)
    readability_and_clock(binary, shots)
    if failures:
        print(f"FAILED: {len(failures)} check(s)")
        return 1
    print("passed; screenshots in " + shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
