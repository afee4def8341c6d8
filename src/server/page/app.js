// The HOPWISE page: reads the inputs, asks the server for the answers and shows them. Every panel keeps one
// request in flight; a newer one aborts it, and an answer that arrives for an older value is dropped.
'use strict';

const $ = (id) => document.getElementById(id);
const SVG_NS = 'http://www.w3.org/2000/svg';
const POWERS_KW = [0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10];
// The solar sliders reach the sunspot numbers and fluxes of the observed solar cycles; the box beside takes the
// whole range the server takes.
const SLIDER_TOP = {ssn: 300, flux: 350};
const MAP_BAND = '20M';  // the band the map starts on
const NOISE_WORDS = {city: 'City', residential: 'Residential', rural: 'Rural', quiet: 'Quiet rural'};
const INPUT_OF_PARAMETER = {tx: 'tx', rx: 'rx', date: 'date', ssn: 'solar', flux: 'solar', long: 'long',
                            band: 'band', hour: 'hour', power: 'power', 'tx-antenna': 'antenna',
                            'rx-antenna': 'antenna'};

// One request at a time per panel: a new one aborts the one in flight, requests closer together than `gapMs`
// wait for the gap (and only the newest of them is sent), and only the newest answer is returned (null for the
// others). A slider dragged across its range so costs a few requests, not one per step.
function latestOnly(gapMs = 60) {
  let controller = null;
  let sequence = 0;
  let lastSent = -Infinity;
  return async function (url, kind) {
    const mine = ++sequence;
    const wait = lastSent + gapMs - performance.now();
    if (wait > 0) {
      await new Promise((resolve) => setTimeout(resolve, wait));
      if (mine !== sequence) return null;
    }
    if (controller) controller.abort();
    controller = new AbortController();
    lastSent = performance.now();
    try {
      const response = await fetch(url, {signal: controller.signal});
      const body = kind === 'json' || !response.ok ? await response.json().catch(() => null) : await response.text();
      if (mine !== sequence) return null;
      return {ok: response.ok, status: response.status, body};
    } catch (error) {
      if (error.name === 'AbortError' || mine !== sequence) return null;
      return {ok: false, status: 0, body: {error: {parameter: null, reason: 'the server does not answer'}}};
    }
  };
}

const requests = {bands: latestOnly(), chart: latestOnly(), plan: latestOnly(), map: latestOnly(),
                  mapNumbers: latestOnly(), targets: latestOnly(), targetsChart: latestOnly(), txRead: latestOnly(),
                  rxRead: latestOnly()};
const pending = new Set();
let bandsAnswer = null;  // the last /api/bands answer shown
let planAnswer = null;   // the plan of the same path and date: the best band of every hour, by the server's rule
// The bounds and defaults of the inputs, the bands, modes and noise environments (from /api/limits).
let limits = null;
let mapAvailable = true;
// The station file's settings (from /api/station). Until the power or the solar activity is chosen (or the page's
// address names one), the requests leave it out and the server takes the station file's, else its default.
let station = {powerKw: null, antenna: null, sunspotNumber: null, fluxSfu: null, mode: null, requiredSnrDb: null,
               noise: null, receivers: []};
let powerChosen = false;
let solarChosen = false;
// The date and the hour follow the clock until they are chosen (or the page's address names them).
let dateChosen = false;
let hourChosen = false;
let clockShown = null;  // the UTC date and hour the page last took as now
let noiseChosen = false;  // over the station file's noise

function powerKw() {
  const step = Math.min(Math.max(Math.round(Number($('power').value)) || 0, 0), POWERS_KW.length - 1);
  return POWERS_KW[step];
}
// The bandwidth every SNR is given in.
function bandwidthText() { return limits ? `${limits.referenceBandwidthHz} Hz` : 'the reference bandwidth'; }
function powerInEffect() { return powerChosen || !Number.isFinite(station.powerKw) ? powerKw() : station.powerKw; }
// The power slider's step nearest to a power.
function powerStep(kw) {
  let nearest = 0;
  POWERS_KW.forEach((step, i) => {
    if (Math.abs(Math.log(step / kw)) < Math.abs(Math.log(POWERS_KW[nearest] / kw))) nearest = i;
  });
  return String(nearest);
}
// The solar activity in effect while none is chosen: the station file's, else the default flux.
function solarDefault() {
  if (Number.isFinite(station.sunspotNumber)) return {kind: 'ssn', value: station.sunspotNumber, from: 'station file'};
  if (Number.isFinite(station.fluxSfu)) return {kind: 'flux', value: station.fluxSfu, from: 'station file'};
  return {kind: 'flux', value: limits ? limits.fluxSfu.default : NaN, from: 'default'};
}
function powerText(kw) { return kw < 1 ? `${Math.round(kw * 1000)} W` : `${kw} kW`; }
function hour() { return Number($('hour').value); }

// The query of the path: what every answer shares.
function pathParameters() {
  const p = new URLSearchParams();
  const tx = $('tx').value.trim();
  if (tx) p.set('tx', tx);
  const rx = $('rx').value.trim();
  if (rx) p.set('rx', rx);
  if ($('date').value) p.set('date', $('date').value);
  const solar = $('solar').value.trim();
  if (solarChosen && solar) p.set($('solar-kind').value, solar);
  if ($('long').checked) p.set('long', 'true');
  return p;
}

// The mode chosen; empty for none, or for the station file's mode. The noise matters only where there is a mode
// (the one chosen, or the station file's mode or required SNR); an empty noise is the station file's.
function mode() { return $('mode').value; }
function modeInEffect() { return mode() || station.mode || ''; }
function readable() { return Boolean(modeInEffect()) || Number.isFinite(station.requiredSnrDb); }
function readabilityParameters(p) {
  if (mode()) p.set('mode', mode());
  if (readable() && $('noise').value) p.set('noise', $('noise').value);
  return p;
}

function stationParameters(p) {
  readabilityParameters(p);
  if (powerChosen) p.set('power', String(powerKw()));
  const antenna = $('antenna').value;
  if (antenna) {
    p.set('tx-antenna', antenna);
    p.set('rx-antenna', antenna);
  }
  return p;
}

function setStatus(text, isError) {
  $('status').textContent = text;
  $('status').classList.toggle('error', Boolean(isError));
}

function clearInvalid() {
  for (const id of ['tx', 'rx', 'date', 'solar', 'band', 'hour', 'power', 'antenna']) $(id).removeAttribute('aria-invalid');
}

function showRefusal(answer) {
  const error = answer && answer.body && answer.body.error ? answer.body.error : {parameter: null, reason: 'no answer'};
  const input = error.parameter ? INPUT_OF_PARAMETER[error.parameter] : null;
  if (input) $(input).setAttribute('aria-invalid', 'true');
  setStatus((error.parameter ? `${error.parameter}: ` : '') + error.reason, true);
}

function busy(panel, on) {
  if (on) pending.add(panel); else pending.delete(panel);
  $(panel).classList.toggle('busy', on);
}

// An SVG answer as a live element of the page: only drawing elements; no scripts, events or outside links.
function importSvg(text) {
  const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
  const svg = doc.documentElement;
  if (!svg || svg.nodeName !== 'svg') return null;
  for (const bad of svg.querySelectorAll('script, foreignObject, iframe, a, image, use')) bad.remove();
  for (const element of svg.querySelectorAll('*')) {
    for (const attribute of [...element.attributes]) {
      if (/^on/i.test(attribute.name) || /href$/i.test(attribute.name)) element.removeAttribute(attribute.name);
    }
  }
  svg.removeAttribute('width');
  svg.removeAttribute('height');
  return document.importNode(svg, true);
}

// ----- The path summary and the band chart -----------------------------------------------------------------

// A number as shown: `digits` decimals, or a dash for a value the answer does not have (null, not finite).
function shown(value, digits = 0) {
  return typeof value === 'number' && Number.isFinite(value) ? value.toFixed(digits) : '—';
}
function degrees(value) { return `${shown(value)}°`; }

function endText(end) {
  const lat = end.latitudeDeg, lon = end.longitudeDeg;  // west positive
  const where = `${shown(Math.abs(lat), 2)}${lat >= 0 ? 'N' : 'S'} ${shown(Math.abs(lon), 2)}${lon >= 0 ? 'W' : 'E'}`;
  return end.locator ? `${end.name} (${end.locator}, ${where})` : `${end.name} (${where})`;
}

// How a place input was read, under it: "51.50N 1.00E (JO01mm)", as the server reads it, with its note for a
// place typed in signed degrees (the program counts longitudes west positive); or why it cannot be read.
const placeRead = {tx: null, rx: null};
async function showReading(input) {
  const target = $(`${input}-read`);
  const typed = $(input).value.trim();
  if (placeRead[input] === typed) return;
  placeRead[input] = typed;
  if (!typed) {
    target.hidden = true;
    busy(`${input}-read`, false);
    return;
  }
  busy(`${input}-read`, true);
  const got = await requests[`${input}Read`](`/api/place?${new URLSearchParams({[input]: typed})}`, 'json');
  if (got === null) return;  // a newer reading has taken over
  busy(`${input}-read`, false);
  const error = !got.ok || !got.body;
  target.textContent = error ? `Not read: ${got.body && got.body.error ? got.body.error.reason : 'no answer'}`
                             : `Read as ${got.body.readout}` + (got.body.note ? `: ${got.body.note}` : '');
  target.classList.toggle('error', error);
  target.hidden = false;
  settle();
}

function openingsText(openings) {
  if (openings === null || openings === undefined) return 'none';
  if (typeof openings === 'string') return openings.trim() || 'none';
  if (Array.isArray(openings)) {
    if (openings.length === 0) return 'none';
    return openings.map((o) => (o.startUtc && o.endUtc ? `${o.startUtc}–${o.endUtc} UTC` : JSON.stringify(o))).join(', ');
  }
  return 'none';
}

function cellText(band, cell) {
  if (!cell || cell.mode === null || cell.mode === undefined) return `${band} at ${cell ? cell.hourUtc : '?'} UTC: no mode`;
  const parts = [`${cell.mode}`, `${shown(cell.elevationDeg)}° elevation`, `${shown(cell.daysPercent)} % of days`,
                 `${shown(cell.signalDb)} dB`];
  if (cell.sMeter) parts.push(cell.sMeter);
  if (cell.qualityStars) parts.push(`quality ${cell.qualityStars}`);
  if (Number.isFinite(cell.snrDb)) parts.push(`SNR ${shown(cell.snrDb)} dB in ${bandwidthText()}`);
  if (Number.isFinite(cell.readablePercent)) parts.push(`readable on ${shown(cell.readablePercent)} % of days`);
  return `${band} at ${cell.hourUtc} UTC: ${parts.join(', ')}`;
}

function renderSummary() {
  const target = $('summary');
  if (!bandsAnswer) return;
  const a = bandsAnswer;
  const h = hour();
  const open = [];
  for (const band of a.bands || []) {
    const cell = (band.cells || []).find((c) => c.hourUtc === h);
    if (cell && cell.mode !== null && cell.mode !== undefined) open.push(`${band.band} ${shown(cell.daysPercent)} %`);
  }
  // The best band of the hour as the plan judges it (by readable % days with a mode).
  const planHour = planAnswer && planAnswer.targets && planAnswer.targets[0]
    ? planAnswer.targets[0].hours.find((r) => r.hourUtc === h && r.date === a.inputs.date) : null;
  const best = planHour && planHour.bestBand ? planHour.bands.find((b) => b.band === planHour.bestBand) : null;
  const when = a.inputs.date === todayUtc() && h === new Date().getUTCHours() ? `now (${h} UTC)` : `at ${h} UTC`;
  const hourRow = (a.hours || []).find((r) => r.hourUtc === h);
  const sun = a.sun || {};
  target.replaceChildren();
  const dl = document.createElement('dl');
  dl.className = 'summary';
  const add = (term, value) => {
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = value;
    dl.append(dt, dd);
  };
  // The headline first: the best band of the hour.
  if (planHour && a.readability) {
    const name = (a.readability.mode || 'your mode').toUpperCase();
    add(`Best band for ${name} ${when}`,
        best ? `${best.band}: readable on ${shown(best.readablePercent)} % of days, SNR ${shown(best.snrDb)} dB ` +
               `(needs ${shown(a.readability.requiredSnrDb)} dB, ${a.readability.noise} noise)`
             : `none readable (needs ${shown(a.readability.requiredSnrDb)} dB in ${bandwidthText()}, ${a.readability.noise} noise)`);
  } else if (planHour) {
    add(`Best band ${when}`, best ? `${best.band}: ${best.mode}, ${shown(best.daysPercent)} % of days` : 'none open');
  }
  for (const headline of dl.children) headline.classList.add('best');
  add('From', endText(a.inputs.transmitter));
  add('To', endText(a.inputs.receiver));
  add('Distance', `${shown(a.path.distanceKm)} km, ${a.inputs.path === 'LONG' ? 'long' : 'short'} path, ` +
      `${shown(a.path.minFHops)} F hop${a.path.minFHops === 1 ? '' : 's'} at least`);
  add('Bearings', `${degrees(a.path.txBearingDeg)} from the transmitter, ${degrees(a.path.rxBearingDeg)} from the receiver`);
  add('Date', `${a.inputs.date}, sunspot number ${shown(a.inputs.sunspotNumber)}, flux ${shown(a.inputs.fluxSfu)}`);
  add('Grey-line openings', openingsText(sun.graylineOpenings));
  if (hourRow) {
    add(`At ${h} UTC`, `MUF ${shown(hourRow.mufMhz, 1)} MHz, LUF ${shown(hourRow.lufMhz, 1)} MHz` +
        (hourRow.grayline ? ', grey line' : ''));
  }
  add(`Open at ${h} UTC`, open.length ? open.join(', ') : 'no band');
  target.append(dl);
  const table = document.createElement('table');
  table.className = 'sun';
  const line = (cells, header) => {
    const tr = table.insertRow();
    for (const text of cells) {
      const cell = document.createElement(header ? 'th' : 'td');
      cell.textContent = text;
      tr.append(cell);
    }
  };
  const times = (s) => [s && s.sunriseUtc ? s.sunriseUtc : '—', s && s.sunsetUtc ? s.sunsetUtc : '—',
                        s && Number.isFinite(s.graylineHalfWidthMin) ? `±${s.graylineHalfWidthMin} min` : '—'];
  table.createCaption().textContent = 'Sun times, UTC';
  line(['', 'Sunrise', 'Sunset', 'Grey line'], true);
  line([a.inputs.transmitter.name, ...times(sun.transmitter)], false);
  line([a.inputs.receiver.name, ...times(sun.receiver)], false);
  target.append(table);
}

// The band chart's band names as a column of their own, which stays at the left while the chart scrolls sideways
// (on a narrow screen): a copy of the chart's labels left of the first cell, clipped to that width.
function bandLabels(svg) {
  const first = svg.querySelector('rect.cell');
  const box = svg.viewBox.baseVal;
  if (!first || !box || !(box.width > 0)) return null;
  const cellX = Number(first.getAttribute('x')), cellY = Number(first.getAttribute('y'));
  if (!(cellX > 0)) return null;
  const copy = document.createElementNS(SVG_NS, 'svg');
  copy.setAttribute('viewBox', `${box.x} ${box.y} ${box.width} ${box.height}`);
  copy.setAttribute('font-family', svg.getAttribute('font-family') || 'sans-serif');
  copy.setAttribute('aria-hidden', 'true');
  const paper = document.createElementNS(SVG_NS, 'rect');
  paper.setAttribute('x', String(box.x)); paper.setAttribute('y', String(cellY - 2));
  paper.setAttribute('width', String(cellX - box.x - 1)); paper.setAttribute('height', String(box.height - cellY + 2));
  paper.setAttribute('fill', '#ffffff');
  copy.append(paper);
  for (const text of svg.querySelectorAll('text')) {
    const x = Number(text.getAttribute('x')), y = Number(text.getAttribute('y'));
    if (x < cellX && y >= cellY && text.getAttribute('text-anchor') === 'end' && !text.closest('[transform]')) {
      const label = text.cloneNode(true);
      label.removeAttribute('id');
      copy.append(label);
    }
  }
  const column = document.createElement('div');
  column.className = 'band-labels';
  column.id = 'band-labels';
  const share = (cellX - box.x) / box.width;
  column.style.width = `${share * 100}%`;
  copy.style.width = `${100 / share}%`;
  column.append(copy);
  return column;
}

function markHour() {
  const svg = $('bands-chart').querySelector('svg');
  if (!svg) return;
  for (const old of svg.querySelectorAll('.hour-mark')) old.remove();
  const cells = [...svg.querySelectorAll('rect.cell')].filter((r) => r.id.endsWith(`-${hour()}`));
  if (cells.length === 0) return;
  let top = Infinity, bottom = -Infinity, left = Infinity, right = -Infinity;
  for (const cell of cells) {
    const x = Number(cell.getAttribute('x')), y = Number(cell.getAttribute('y'));
    const w = Number(cell.getAttribute('width')), hgt = Number(cell.getAttribute('height'));
    left = Math.min(left, x); right = Math.max(right, x + w); top = Math.min(top, y); bottom = Math.max(bottom, y + hgt);
  }
  const mark = document.createElementNS(SVG_NS, 'rect');
  mark.setAttribute('class', 'hour-mark');
  mark.setAttribute('id', 'hour-mark');
  mark.setAttribute('data-hour', String(hour()));
  mark.setAttribute('x', String(left - 2));
  mark.setAttribute('y', String(top - 2));
  mark.setAttribute('width', String(right - left + 4));
  mark.setAttribute('height', String(bottom - top + 4));
  cells[0].parentNode.append(mark);
  // On a narrow screen the chart scrolls sideways: bring the hour into view.
  const box = $('bands-chart');
  const r = mark.getBoundingClientRect(), c = box.getBoundingClientRect();
  if (r.left < c.left || r.right > c.right) box.scrollLeft += (r.left + r.right) / 2 - (c.left + c.right) / 2;
}

// One tab stop for the whole chart (the cell of the slider's hour in the first band); the arrow keys move
// between the cells, Home and End to the first and last hour. The plan's strips move the same way.
function cellGrid(svg) {
  const rows = new Map();
  for (const cell of svg.querySelectorAll('rect.cell')) {
    const match = /^(?:plan-)?cell-(.+)-(\d+)$/.exec(cell.id);
    if (!match) continue;
    if (!rows.has(match[1])) rows.set(match[1], []);
    rows.get(match[1]).push(cell);
  }
  return [...rows.values()];
}
function moveInCells(event) {
  const steps = {ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1]};
  const svg = event.currentTarget.querySelector('svg');
  if (!svg || !(event.target instanceof SVGElement)) return;
  const grid = cellGrid(svg);
  const row = grid.findIndex((cells) => cells.includes(event.target));
  if (row < 0) return;
  const column = grid[row].indexOf(event.target);
  let next = null;
  if (steps[event.key]) {
    const [dr, dc] = steps[event.key];
    const r = Math.max(0, Math.min(grid.length - 1, row + dr));
    next = grid[r][Math.max(0, Math.min(grid[r].length - 1, column + dc))];
  } else if (event.key === 'Home') {
    next = grid[row][0];
  } else if (event.key === 'End') {
    next = grid[row][grid[row].length - 1];
  }
  if (!next) return;
  event.preventDefault();
  event.target.setAttribute('tabindex', '-1');
  next.setAttribute('tabindex', '0');
  next.focus();
}

// Every cell focusable, its numbers on hover or focus (from the JSON answer, else the chart's own tooltip).
function decorateBandCells(svg) {
  const first = svg.querySelector(`rect.cell[id$="-${hour()}"]`) || svg.querySelector('rect.cell');
  for (const cell of svg.querySelectorAll('rect.cell')) {
    cell.setAttribute('tabindex', cell === first ? '0' : '-1');
    const match = /^cell-(.+)-(\d+)$/.exec(cell.id);
    let text = cell.querySelector('title') ? cell.querySelector('title').textContent : '';
    if (match && bandsAnswer) {
      const band = (bandsAnswer.bands || []).find((b) => b.band === match[1]);
      const data = band ? band.cells.find((c) => c.hourUtc === Number(match[2])) : null;
      if (data) text = cellText(match[1], data);
    }
    cell.setAttribute('aria-label', text);
    cell.setAttribute('role', 'img');
    const show = () => { $('bands-readout').textContent = text; };
    cell.addEventListener('mouseenter', show);
    cell.addEventListener('focus', show);
  }
}

async function updateBands() {
  const p = stationParameters(pathParameters());
  if (!p.has('rx')) return;
  busy('bands-panel', true);
  busy('summary-panel', true);
  // The plan of this one path over the chart's day (from 0 UTC of its date) names the best band of each hour.
  const [data, chart, plan] = await Promise.all([requests.bands(`/api/bands?${p}`, 'json'),
                                                requests.chart(`/chart/bands.svg?${p}`, 'text'),
                                                requests.plan(`/api/plan?${p}&from=0`, 'json')]);
  if (data === null || chart === null || plan === null) return;  // a newer request has taken over
  busy('bands-panel', false);
  busy('summary-panel', false);
  if (!data.ok || !chart.ok) {
    showRefusal(data.ok ? chart : data);
    settle();
    return;
  }
  bandsAnswer = data.body;
  planAnswer = plan.ok ? plan.body : null;
  const svg = importSvg(chart.body);
  if (svg) {
    svg.setAttribute('role', 'group');
    svg.setAttribute('aria-label', readable()
      ? `Band chart: readable % of days${modeInEffect() ? ` for ${modeInEffect().toUpperCase()}` : ''} by band and ` +
        'UTC hour, with the MUF and LUF curves'
      : 'Band chart: % of days by band and UTC hour, with the MUF and LUF curves');
    decorateBandCells(svg);
    const row = document.createElement('div');
    row.className = 'band-row';
    row.append(svg);
    const labels = bandLabels(svg);
    if (labels) row.append(labels);
    $('bands-chart').replaceChildren(row);
    markHour();
  }
  $('bands-svg-link').href = `/chart/bands.svg?${p}`;
  $('bands-svg-link').hidden = false;
  renderSummary();
  placeMarks();
  settle();
}

// ----- The coverage map -------------------------------------------------------------------------------------

// The plotted world of a map SVG (equirectangular, 180 W at the left, 90 N at the top): the sea rectangle of the
// map group, shifted as the group is; else a frame the picture marks as such, else the whole picture.
function mapFrame(svg) {
  const sea = svg.querySelector('#map > rect#sea') || svg.querySelector('#map-frame');
  if (sea) {
    let x = Number(sea.getAttribute('x')) || 0, y = Number(sea.getAttribute('y')) || 0;
    const w = Number(sea.getAttribute('width')), h = Number(sea.getAttribute('height'));
    const group = sea.parentNode;
    const shift = group && group.getAttribute ? /translate\(\s*([-\d.]+)[ ,]+([-\d.]+)\s*\)/.exec(group.getAttribute('transform') || '') : null;
    if (shift) { x += Number(shift[1]); y += Number(shift[2]); }
    if (w > 0 && h > 0) return {x, y, w, h};
  }
  const box = svg.viewBox.baseVal;
  return {x: box.x, y: box.y, w: box.width, h: box.height};
}

// The map's numbers, asked for only when someone looks at a cell (the picture carries none): the JSON answer of
// the map shown, kept while the inputs stay the same.
const mapNumbers = {query: '', answer: null, asking: null};
function mapCellAt(lat, lonEast) {
  const a = mapNumbers.answer;
  if (!a || !a.grid || !a.hours || !a.hours.length) return null;
  const step = a.grid.stepDeg;
  const row = Math.min(a.grid.rows - 1, Math.max(0, Math.floor((90 - lat) / step)));
  const column = Math.min(a.grid.columns - 1, Math.max(0, Math.floor((lonEast + 180) / step)));
  return a.hours[0].cells[row * a.grid.columns + column] || null;
}
function mapCellText(cell) {
  const where = coordinatesText(cell.latitudeDeg, -cell.longitudeDeg).replace(',', ' ') +
      (cell.locator ? ` (${cell.locator})` : '');
  const path = `${shown(cell.distanceKm)} km at ${shown(cell.bearingDeg)}°`;
  if (cell.reach === 'skip') return `${where}, ${path}: nearer than the first hop reaches`;
  if (cell.reach !== 'open') return `${where}, ${path}: no mode`;
  const readable = Number.isFinite(cell.readablePercent)
    ? `, SNR ${shown(cell.snrDb)} dB, readable on ${shown(cell.readablePercent)} % of days` : '';
  return `${where}, ${path}: ${cell.mode}, ${shown(cell.elevationDeg)}° elevation, ${shown(cell.daysPercent)} % of days, ` +
      `${shown(cell.signalDb)} dB${cell.sMeter ? ` (${cell.sMeter})` : ''}, quality ${cell.qualityStars || '-'}${readable}`;
}
function askMapNumbers() {
  const query = $('map-chart').dataset.query || '';
  if (!query || mapNumbers.query === query) return mapNumbers.asking;
  mapNumbers.query = query;
  mapNumbers.answer = null;
  mapNumbers.asking = requests.mapNumbers(`/api/map?${query}`, 'json').then((got) => {
    if (mapNumbers.query !== query) return;
    if (got && got.ok) mapNumbers.answer = got.body;
    else mapNumbers.query = '';  // not answered: the next look asks again
  });
  return mapNumbers.asking;
}

// A plain world grid to pick the receiver on, when the server draws no map.
function worldGrid() {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 360 180');
  const sea = document.createElementNS(SVG_NS, 'rect');
  sea.setAttribute('id', 'map-frame');
  sea.setAttribute('x', '0'); sea.setAttribute('y', '0'); sea.setAttribute('width', '360'); sea.setAttribute('height', '180');
  sea.setAttribute('fill', '#eef3f8');
  svg.append(sea);
  const graticule = (x1, y1, x2, y2) => {
    const line = document.createElementNS(SVG_NS, 'line');
    line.setAttribute('class', 'graticule');
    line.setAttribute('x1', String(x1)); line.setAttribute('y1', String(y1));
    line.setAttribute('x2', String(x2)); line.setAttribute('y2', String(y2));
    svg.append(line);
  };
  for (let lon = 0; lon <= 360; lon += 30) graticule(lon, 0, lon, 180);
  for (let lat = 0; lat <= 180; lat += 30) graticule(0, lat, 360, lat);
  return svg;
}

// Latitude (north positive) and longitude (EAST positive) of a point of the page over the map.
function pointOnMap(svg, clientX, clientY) {
  const frame = mapFrame(svg);
  const point = svg.createSVGPoint();
  point.x = clientX; point.y = clientY;
  const local = point.matrixTransform(svg.getScreenCTM().inverse());
  const lonEast = -180 + (local.x - frame.x) / frame.w * 360;
  const lat = 90 - (local.y - frame.y) / frame.h * 180;
  if (lonEast < -180 || lonEast > 180 || lat < -90 || lat > 90) return null;
  return {lat, lonEast};
}

function coordinatesText(lat, lonEast) {
  return `${shown(Math.abs(lat), 2)}${lat >= 0 ? 'N' : 'S'},${shown(Math.abs(lonEast), 2)}${lonEast >= 0 ? 'E' : 'W'}`;
}

function mark(svg, className, latDeg, lonWestDeg, name) {
  const frame = mapFrame(svg);
  const lonEast = -lonWestDeg;
  const x = frame.x + (((lonEast + 180) % 360 + 360) % 360) / 360 * frame.w;
  const y = frame.y + (90 - latDeg) / 180 * frame.h;
  const dot = document.createElementNS(SVG_NS, 'circle');
  dot.setAttribute('class', className);
  dot.setAttribute('cx', String(x)); dot.setAttribute('cy', String(y));
  dot.setAttribute('r', String(Math.max(frame.w / 150, 2)));
  svg.append(dot);
  if (name) {
    const label = document.createElementNS(SVG_NS, 'text');
    label.setAttribute('class', className.replace('-mark', '-label'));
    label.setAttribute('x', String(x + frame.w / 100));
    label.setAttribute('y', String(y + 4));
    label.textContent = name;  // the user's text, as text
    svg.append(label);
  }
}

// The ends of the path on the plain world grid (the server's map draws its own, with the path between them).
function placeMarks() {
  const svg = $('map-chart').querySelector('svg');
  if (mapAvailable || !svg || !bandsAnswer) return;
  for (const old of svg.querySelectorAll('.rx-mark, .tx-mark, .rx-label, .tx-label')) old.remove();
  const t = bandsAnswer.inputs.transmitter, r = bandsAnswer.inputs.receiver;
  mark(svg, 'tx-mark', t.latitudeDeg, t.longitudeDeg, '');
  mark(svg, 'rx-mark', r.latitudeDeg, r.longitudeDeg, r.name);
  const rxMark = svg.querySelector('.rx-mark');
  if (rxMark) rxMark.setAttribute('id', 'rx-mark');
}

function showWorldGrid() {
  const svg = worldGrid();
  $('map-chart').replaceChildren(svg);
  placeMarks();
}

async function updateMap() {
  if (!mapAvailable) {
    if (!$('map-chart').querySelector('svg')) showWorldGrid(); else placeMarks();
    settle();
    return;
  }
  // With the receiver the server marks it and draws the path to it; the cells, and so the numbers under the
  // pointer, are the same without it.
  const p = stationParameters(pathParameters());
  p.set('band', $('band').value);
  p.set('hour', String(hour()));
  if (readable()) p.set('show', 'readable');
  const numbers = new URLSearchParams(p);
  numbers.delete('rx');
  busy('map-panel', true);
  const chart = await requests.map(`/chart/map.svg?${p}`, 'text');
  if (chart === null) return;
  busy('map-panel', false);
  if (chart.status === 404) {
    mapAvailable = false;
    showWorldGrid();
    $('map-readout').textContent = 'Click the world to set the receiver.';
    settle();
    return;
  }
  if (!chart.ok) { showRefusal(chart); settle(); return; }
  const svg = importSvg(chart.body);
  if (svg) {
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', `Coverage map of ${$('band').value} at ${hour()} UTC`);
    svg.setAttribute('data-hour', String(hour()));
    $('map-chart').replaceChildren(svg);
    $('map-chart').dataset.query = numbers.toString();
  }
  $('map-svg-link').href = `/chart/map.svg?${p}`;
  $('map-svg-link').hidden = false;
  settle();
}

// The numbers under the pointer or the keyboard's cursor.
function showMapPoint(lat, lonEast, suffix) {
  const text = () => {
    const cell = mapAvailable ? mapCellAt(lat, lonEast) : null;
    return (cell ? mapCellText(cell) : coordinatesText(lat, lonEast)) + (suffix || '');
  };
  $('map-readout').textContent = text();
  if (mapAvailable && !mapNumbers.answer) {
    const asking = askMapNumbers();
    if (asking) asking.then(() => { $('map-readout').textContent = text(); });
  }
}
function mapReadout(event) {
  const svg = $('map-chart').querySelector('svg');
  if (!svg) return;
  const at = pointOnMap(svg, event.clientX, event.clientY);
  if (at) showMapPoint(at.lat, at.lonEast, '');
}

function pickReceiver(lat, lonEast) {
  $('rx').value = coordinatesText(lat, lonEast);
  changed('path');
}

// Keyboard: a cursor on the map that the arrows move by 5 degrees and Enter takes as the receiver.
const cursor = {lat: 0, lonEast: 0};
function moveCursor(dLat, dLon) {
  cursor.lat = Math.max(-89.9, Math.min(89.9, cursor.lat + dLat));
  cursor.lonEast = ((cursor.lonEast + dLon + 540) % 360) - 180;
  const svg = $('map-chart').querySelector('svg');
  if (!svg) return;
  for (const old of svg.querySelectorAll('.map-cursor')) old.remove();
  const frame = mapFrame(svg);
  const ring = document.createElementNS(SVG_NS, 'circle');
  ring.setAttribute('class', 'map-cursor');
  ring.setAttribute('cx', String(frame.x + (cursor.lonEast + 180) / 360 * frame.w));
  ring.setAttribute('cy', String(frame.y + (90 - cursor.lat) / 180 * frame.h));
  ring.setAttribute('r', String(frame.w / 90));
  svg.append(ring);
  showMapPoint(cursor.lat, cursor.lonEast, ' (Enter sets the receiver)');
}

// ----- Targets: the plan of the station file's receivers ---------------------------------------------------

// The plan's strips for the receivers the station file names, over the next 24 hours (or the whole of another
// date); a click on a strip opens that path at that hour.
let targetsQuery = null;
async function updateTargets() {
  if (station.receivers.length === 0) return;
  const p = stationParameters(pathParameters());
  p.delete('rx');
  if (p.get('date') === todayUtc()) p.delete('date');  // today: the 24 hours from now, the current hour marked
  const query = p.toString();
  if (query === targetsQuery) return;
  targetsQuery = query;
  $('targets-panel').hidden = false;
  busy('targets-panel', true);
  const [data, chart] = await Promise.all([requests.targets(`/api/plan?${query}`, 'json'),
                                          requests.targetsChart(`/chart/plan.svg?${query}`, 'text')]);
  if (data === null || chart === null) return;
  busy('targets-panel', false);
  if (!data.ok || !chart.ok) {
    const refused = data.ok ? chart : data;
    targetsQuery = null;  // asked again with the next change
    $('targets-chart').replaceChildren();
    $('targets-readout').textContent = refused.body && refused.body.error ? refused.body.error.reason : 'no answer';
    settle();
    return;
  }
  const svg = importSvg(chart.body);
  if (svg) {
    // The plan's ids stay apart from the band chart's.
    for (const element of svg.querySelectorAll('[id]')) element.id = `plan-${element.id}`;
    svg.setAttribute('role', 'group');
    svg.setAttribute('aria-label', 'Targets: the best band of every hour for each receiver of the station file');
    decorateTargetCells(svg, data.body);
    $('targets-chart').replaceChildren(svg);
  }
  $('targets-svg-link').href = `/chart/plan.svg?${query}`;
  $('targets-svg-link').hidden = false;
  $('targets-readout').textContent = 'Click or press Enter on an hour of a target to open that path.';
  settle();
}

function decorateTargetCells(svg, plan) {
  for (const cell of svg.querySelectorAll('rect.cell')) {
    const match = /^plan-cell-(\d+)-(\d+)$/.exec(cell.id);
    const target = match ? plan.targets[Number(match[1])] : null;
    const column = target ? target.hours[Number(match[2])] : null;
    const receiver = match ? station.receivers[Number(match[1])] : null;
    if (!column || !receiver) continue;
    const tip = cell.parentNode.querySelector('title');
    const text = `${receiver.name} (${target.receiver.name}), ${column.date} ${column.hourUtc} UTC: ` +
        (tip ? tip.textContent : column.bestBand || 'no band');
    cell.setAttribute('tabindex', cell.id === 'plan-cell-0-0' ? '0' : '-1');
    cell.setAttribute('role', 'button');
    cell.setAttribute('aria-label', text);
    cell.style.cursor = 'pointer';
    const show = () => { $('targets-readout').textContent = text; };
    const open = () => openTarget(receiver.name, column.date, column.hourUtc);
    cell.addEventListener('mouseenter', show);
    cell.addEventListener('focus', show);
    cell.addEventListener('click', open);
    cell.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        open();
      }
    });
  }
}

// Opens the path to a target at an hour of the plan: the receiver, the date and the hour, and its band chart.
function openTarget(name, date, hourUtc) {
  $('rx').value = name;
  $('receivers').value = name;
  $('date').value = date;
  $('hour').value = String(hourUtc);
  dateChosen = true;
  hourChosen = true;
  receiverEntered();
  changed('path');
  $('bands-panel').scrollIntoView({block: 'start'});
}

// ----- Inputs ------------------------------------------------------------------------------------------------

let settleTimer = 0;
function settle() {
  if (pending.size === 0) {
    clearTimeout(settleTimer);
    document.body.dataset.state = 'ready';
    if (!$('status').classList.contains('error')) setStatus('');
  }
}

// The address keeps the inputs; the date and the hour only when chosen, so that a bookmark opens at the time then.
function saveState() {
  const p = pathParameters();
  if (!dateChosen) p.delete('date');
  p.set('band', $('band').value);
  if (hourChosen) p.set('hour', String(hour()));
  if (powerChosen) p.set('power', String(powerKw()));
  if ($('antenna').value) p.set('antenna', $('antenna').value);
  readabilityParameters(p);
  history.replaceState(null, '', `#${p}`);
}

function todayUtc(now = new Date()) {
  return `${now.getUTCFullYear()}-${String(now.getUTCMonth() + 1).padStart(2, '0')}-${String(now.getUTCDate()).padStart(2, '0')}`;
}

// The page's address keeps its inputs; what it leaves out starts at today's date and the current UTC hour.
function restoreState() {
  const p = new URLSearchParams(location.hash.slice(1));
  const now = new Date();
  clockShown = {date: todayUtc(now), hour: now.getUTCHours()};
  $('date').value = clockShown.date;
  $('hour').value = String(clockShown.hour);
  if (p.has('tx')) $('tx').value = p.get('tx');
  if (p.has('rx')) $('rx').value = p.get('rx');
  if (p.has('date')) {
    $('date').value = p.get('date');
    dateChosen = true;
  }
  for (const kind of ['flux', 'ssn']) {
    if (p.has(kind)) {
      $('solar-kind').value = kind;
      $('solar').value = p.get(kind);
      solarChosen = true;
    }
  }
  if (p.get('long') === 'true') $('long').checked = true;
  const band = [...$('band').options].find((o) => o.value.toLowerCase() === String(p.get('band')).toLowerCase());
  if (band) $('band').value = band.value;
  if (p.has('hour')) {
    $('hour').value = p.get('hour');
    hourChosen = true;
  }
  if (['horizontal', 'vertical'].includes(p.get('antenna'))) $('antenna').value = p.get('antenna');
  const modes = [...$('mode').options].map((o) => o.value);
  if (modes.includes(p.get('mode'))) $('mode').value = p.get('mode');
  const noises = [...$('noise').options].map((o) => o.value);
  if (noises.includes(p.get('noise'))) {
    $('noise').value = p.get('noise');
    noiseChosen = true;
  }
  if (p.has('power')) {
    const i = POWERS_KW.indexOf(Number(p.get('power')));
    if (i >= 0) {
      $('power').value = String(i);
      powerChosen = true;
    }
  }
}

function showSliders() {
  $('hour-value').textContent = `${hour()} UTC`;
  $('power-value').textContent = powerText(powerInEffect()) +
      (powerChosen ? '' : Number.isFinite(station.powerKw) ? ' (station file)' : ' (default)');
  const flux = $('solar-kind').value === 'flux';
  $('ssn-slider-name').textContent = flux ? 'Solar flux' : 'Sunspot number';
  const range = limits ? (flux ? limits.fluxSfu : limits.sunspotNumber) : null;
  if (range) {
    $('ssn-slider').min = String(Math.ceil(range.least));
    $('solar').min = String(range.least);
    if (Number.isFinite(range.most)) $('solar').max = String(range.most); else $('solar').removeAttribute('max');
  }
  $('ssn-slider').max = String(SLIDER_TOP[flux ? 'flux' : 'ssn']);
  $('ssn-value').textContent = ($('solar').value || '—') + (solarChosen ? '' : ` (${solarDefault().from})`);
}

// What changed decides what is asked again: the hour moves the map and the marks; the rest asks for everything.
function changed(what) {
  clearInvalid();
  setStatus('Computing…');
  document.body.dataset.state = 'busy';
  showSliders();
  saveState();
  showReading('tx');
  showReading('rx');
  showBrief();
  if (what !== 'hour' && what !== 'band') updateTargets();
  if (!$('rx').value.trim()) {
    setStatus('Enter a receiver: a locator such as FN31pr, coordinates such as 40.7N,74.0W, or click the map.');
    updateMap();
    document.body.dataset.state = pending.size ? 'busy' : 'ready';
    return;
  }
  if (what === 'hour') {
    markHour();
    renderSummary();
    updateMap();
  } else if (what === 'band') {
    updateMap();
  } else {
    updateBands();
    updateMap();
  }
  settle();
}

// ----- The form on a narrow screen ---------------------------------------------------------------------------

// Below the two-column layout, a receiver entered folds the form away to one line, so that the answer is on the
// first screen; the line's button opens it again. The sliders stay.
const narrow = window.matchMedia('(max-width: 959px)');
function receiverEntered() {
  if (!narrow.matches || !$('rx').value.trim()) return;
  $('inputs').classList.add('folded');
  $('inputs-folded').hidden = false;
  showBrief();
  window.scrollTo(0, 0);
}
function openInputs() {
  $('inputs').classList.remove('folded');
  $('inputs-folded').hidden = true;
  $('rx').focus();
}
function showBrief() {
  const tx = $('tx').value.trim() || 'station file';
  const parts = [`${tx} to ${$('rx').value.trim() || '?'}`, $('date').value];
  if (modeInEffect()) parts.push(modeInEffect().toUpperCase());
  $('inputs-brief').textContent = parts.join(', ');
}

// The pinned sliders' height, for the status line pinned above them.
function dockSliders() {
  const sliders = document.querySelector('fieldset.sliders');
  const height = getComputedStyle(sliders).position === 'fixed' ? sliders.offsetHeight : 0;
  document.documentElement.style.setProperty('--sliders-height', `${height}px`);
}

// ----- Start -------------------------------------------------------------------------------------------------

function snrText(db) { return `${db < 0 ? '−' : '+'}${Math.abs(db)} dB`; }

// The inputs' bounds and defaults and the lists to choose from, as the server takes them.
async function readLimits() {
  try {
    const response = await fetch('/api/limits');
    if (!response.ok) return;
    limits = await response.json();
  } catch (error) {
    return;
  }
  $('date').min = limits.dates.earliest;
  $('date').max = limits.dates.latest;
  $('hour').max = String(limits.lastHourUtc);
  $('power').max = String(POWERS_KW.length - 1);
  $('power').value = powerStep(limits.powerKw.default);
  for (const place of document.querySelectorAll('.bandwidth')) place.textContent = bandwidthText();
  const option = (value, text) => {
    const o = document.createElement('option');
    o.value = value;
    o.textContent = text;
    return o;
  };
  $('band').replaceChildren(...limits.bands.map((b) => option(b.name, b.name.toLowerCase())));
  $('band').value = MAP_BAND;
  $('mode').replaceChildren($('mode').options[0],
                            ...limits.modes.map((m) => option(m.name, `${m.name.toUpperCase()} (${snrText(m.requiredSnrDb)})`)));
  $('noise').replaceChildren(...limits.noise.map((n) => option(n, NOISE_WORDS[n] || n)));
  $('noise').value = limits.defaultNoise;
}

// The station file's power, antennas, solar activity and receivers, as the starting point of the inputs.
async function readStation() {
  try {
    const response = await fetch('/api/station');
    if (!response.ok) return;
    const body = await response.json();
    if (Number.isFinite(body.powerKw) && body.powerKw > 0) {
      station.powerKw = body.powerKw;
      if (!powerChosen) $('power').value = powerStep(body.powerKw);  // where it moves from
    }
    if (typeof body.antenna === 'string') {
      station.antenna = body.antenna.toLowerCase();
      $('antenna-station').textContent = `Station file: ${station.antenna}`;
    }
    if (Number.isFinite(body.sunspotNumber)) station.sunspotNumber = body.sunspotNumber;
    if (Number.isFinite(body.fluxSfu)) station.fluxSfu = body.fluxSfu;
    showStationReadability(body);
    station.receivers = Array.isArray(body.receivers) ? body.receivers : [];
    const list = $('receivers');
    list.replaceChildren(list.options[0]);
    for (const receiver of station.receivers) {
      const option = document.createElement('option');
      option.value = String(receiver.name);
      option.textContent = `${receiver.name}: ${receiver.place}`;
      list.append(option);
    }
    $('rx-pick').hidden = station.receivers.length === 0;
  } catch (error) {
    // No station file settings: the page's own defaults stand.
  }
}

// The station file's mode (or required SNR) and noise as the lists' first choices, which send nothing: the server
// takes the file's. The file's mode has no "None" beside it, as the answers read every prediction with it.
function showStationReadability(body) {
  if (typeof body.mode === 'string') station.mode = body.mode;
  if (Number.isFinite(body.requiredSnrDb)) station.requiredSnrDb = body.requiredSnrDb;
  if (typeof body.noise === 'string') station.noise = body.noise;
  if (station.mode || Number.isFinite(station.requiredSnrDb)) {
    const known = limits ? limits.modes.find((m) => m.name === station.mode) : null;
    const snrDb = Number.isFinite(station.requiredSnrDb) ? station.requiredSnrDb : known ? known.requiredSnrDb : NaN;
    const snr = Number.isFinite(snrDb) ? snrText(snrDb) : '';
    $('mode-station').textContent =
        station.mode ? `Station file: ${station.mode.toUpperCase()}${snr ? ` (${snr})` : ''}` : `Station file: SNR ${snr}`;
  }
  if (station.noise) {
    const option = document.createElement('option');
    option.value = '';
    option.textContent = `Station file: ${(NOISE_WORDS[station.noise] || station.noise).toLowerCase()}`;
    $('noise').prepend(option);
    if (!noiseChosen) $('noise').value = '';
  }
}

// The same solar activity the other way (a sunspot number as a flux, or back), as the last answer gives both.
function solarOtherWay(kind) {
  const inputs = bandsAnswer ? bandsAnswer.inputs : null;
  const value = inputs ? (kind === 'flux' ? inputs.fluxSfu : inputs.sunspotNumber) : NaN;
  if (Number.isFinite(value)) return String(Math.round(value));
  return kind === 'flux' && limits ? String(limits.fluxSfu.default) : '';
}

async function start() {
  await readLimits();
  restoreState();
  await readStation();
  if (!solarChosen) {
    const solar = solarDefault();
    $('solar-kind').value = solar.kind;
    $('solar').value = Number.isFinite(solar.value) ? String(solar.value) : '';
  }
  $('ssn-slider').value = $('solar').value;
  showSliders();
  dockSliders();
  narrow.addEventListener('change', () => {
    dockSliders();
    if (!narrow.matches) {
      $('inputs').classList.remove('folded');
      $('inputs-folded').hidden = true;
    }
  });
  window.addEventListener('resize', dockSliders);
  let typing = 0;
  const later = () => { clearTimeout(typing); typing = setTimeout(() => changed('path'), 400); };
  for (const id of ['tx', 'rx', 'solar']) {
    $(id).addEventListener('input', () => {
      if (id === 'solar') solarChosen = true;
      later();
    });
    $(id).addEventListener('change', () => {
      clearTimeout(typing);
      if (id === 'rx') receiverEntered();
      changed('path');
    });
  }
  $('date').addEventListener('change', () => { dateChosen = true; });
  $('noise').addEventListener('change', () => { noiseChosen = true; });
  for (const id of ['date', 'long', 'antenna', 'mode', 'noise']) $(id).addEventListener('change', () => changed('path'));
  $('solar-kind').addEventListener('change', () => {
    solarChosen = true;
    $('solar').value = solarOtherWay($('solar-kind').value);
    $('ssn-slider').value = $('solar').value;
    changed('path');
  });
  $('band').addEventListener('change', () => changed('band'));
  // The list shows the station file's receiver while it is the one typed.
  $('rx').addEventListener('input', () => {
    const typed = $('rx').value.trim();
    $('receivers').value = station.receivers.some((r) => String(r.name) === typed) ? typed : '';
  });
  $('receivers').addEventListener('change', () => {
    if (!$('receivers').value) return;
    $('rx').value = $('receivers').value;
    receiverEntered();
    changed('path');
  });
  $('inputs-open').addEventListener('click', openInputs);
  $('hour').addEventListener('input', () => {
    hourChosen = true;
    changed('hour');
  });
  $('ssn-slider').addEventListener('input', () => {
    solarChosen = true;
    $('solar').value = $('ssn-slider').value;
    changed('path');
  });
  $('power').addEventListener('input', () => { powerChosen = true; changed('path'); });
  $('inputs').addEventListener('submit', (event) => { event.preventDefault(); changed('path'); });

  $('bands-chart').addEventListener('keydown', moveInCells);
  $('targets-chart').addEventListener('keydown', moveInCells);
  const map = $('map-chart');
  map.addEventListener('mousemove', mapReadout);
  // A click focuses the map too: the cursor then starts where the click was, not at its last place.
  let pointerDown = false;
  map.addEventListener('mousedown', () => { pointerDown = true; });
  map.addEventListener('focus', () => { if (!pointerDown) moveCursor(0, 0); });
  map.addEventListener('click', (event) => {
    pointerDown = false;
    const svg = map.querySelector('svg');
    if (!svg) return;
    const at = pointOnMap(svg, event.clientX, event.clientY);
    if (!at) return;
    cursor.lat = at.lat;
    cursor.lonEast = at.lonEast;
    showMapPoint(at.lat, at.lonEast, '');
    pickReceiver(at.lat, at.lonEast);
  });
  map.addEventListener('keydown', (event) => {
    const steps = {ArrowUp: [5, 0], ArrowDown: [-5, 0], ArrowLeft: [0, -5], ArrowRight: [0, 5]};
    if (steps[event.key]) {
      event.preventDefault();
      moveCursor(...steps[event.key]);
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      pickReceiver(cursor.lat, cursor.lonEast);
    }
  });
  receiverEntered();
  changed('path');
  followClock();
}

// A page left open moves on with the clock: each minute it reads the UTC date and hour, and when the hour has
// turned, the date and the hour not chosen move to now and every answer is asked again (the charts mark the current
// hour; the Targets panel plans the 24 hours from now).
function followClock() {
  const now = new Date();
  const shown = {date: todayUtc(now), hour: now.getUTCHours()};
  if (shown.date !== clockShown.date || shown.hour !== clockShown.hour) {
    if (!dateChosen) $('date').value = shown.date;
    if (!hourChosen) $('hour').value = String(shown.hour);
    targetsQuery = null;
    changed('path');
  }
  clockShown = shown;
  setTimeout(followClock, 60000 - Date.now() % 60000 + 100);  // just after the next whole minute
}

document.addEventListener('DOMContentLoaded', start);
