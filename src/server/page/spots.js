// The spots panel: a spot log dropped on the page (or chosen) is read in the browser and its bytes sent to the
// server, which scores it against the predictions and answers in memory; nothing of it is stored. The panel shows
// the summary and the map of the busiest transmitter's hour with the receivers that heard it, coloured by SNR.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const panel = $('spots-panel');
  if (!panel) return;
  // The server's bound on a log (from /api/limits): a larger file is not sent at all.
  let largestBytes = Infinity;
  fetch('/api/limits').then((r) => (r.ok ? r.json() : null)).then((limits) => {
    if (limits && Number.isFinite(limits.spotLogBytes)) largestBytes = limits.spotLogBytes;
  }, () => {});
  let mapUrl = null;  // the object URL of the map shown, revoked when it is replaced
  let sequence = 0;   // only the newest file's answers are shown

  // The page's status line, shared with the rest of the page: the panel clears only what it said itself.
  let said = null;
  function setStatus(text, isError) {
    const status = $('status');
    if (!status) return;
    status.textContent = text;
    status.classList.toggle('error', Boolean(isError));
    said = text;
  }
  function clearStatus() {
    const status = $('status');
    if (status && status.textContent === said) setStatus('');
  }

  function setState(state) {
    panel.dataset.state = state;
    panel.classList.toggle('busy', state === 'busy');
  }

  // The page's own choices that also apply to a log: the solar figure, the antennas, the mode of logs that name
  // none and the receivers' noise. The log gives the dates, the places, the frequencies and the powers.
  // The file's name as the answer gives it: at most the 128 bytes a parameter may be, cut between characters.
  function shortName(name) {
    const encoder = new TextEncoder();
    let out = '';
    for (const character of name) {
      if (encoder.encode(out + character).length > 128) break;
      out += character;
    }
    return out;
  }

  function parameters(name) {
    const p = new URLSearchParams();
    p.set('file', shortName(name));
    const kind = $('solar-kind');
    const solar = $('solar');
    if (kind && solar && solar.value.trim()) p.set(kind.value, solar.value.trim());
    const antenna = $('antenna');
    if (antenna && antenna.value) {
      p.set('tx-antenna', antenna.value);
      p.set('rx-antenna', antenna.value);
    }
    const mode = $('mode');
    const noise = $('noise');
    if (mode && mode.value) {
      p.set('mode', mode.value);
      if (noise && noise.value) p.set('noise', noise.value);
    }
    return p;
  }

  async function post(path, query, bytes, kind) {
    try {
      const response = await fetch(`${path}?${query}`, {
        method: 'POST', body: bytes, headers: {'Content-Type': 'application/octet-stream'}});
      if (!response.ok) {
        const refusal = await response.json().catch(() => null);
        return {ok: false, status: response.status, error: refusal && refusal.error};
      }
      return {ok: true, body: kind === 'json' ? await response.json() : await response.blob()};
    } catch (error) {
      return {ok: false, status: 0, error: {parameter: null, reason: 'the server does not answer'}};
    }
  }

  function refusalText(name, answer) {
    const error = answer.error || {parameter: null, reason: `refused (${answer.status})`};
    return `${name}: ` + (error.parameter ? `${error.parameter}: ` : '') + error.reason;
  }

  // A figure as shown: `digits` decimals with a real minus sign, or a dash where the answer has none.
  function shown(value, digits = 1) {
    if (typeof value !== 'number' || !Number.isFinite(value)) return '–';
    const text = value.toFixed(digits);
    return (/^-0(\.0*)?$/.test(text) ? text.slice(1) : text).replace('-', '−');
  }

  function percentOf(part, whole) { return whole > 0 ? Math.round((100 * part) / whole) : 0; }
  function counted(count, one, many) { return `${count} ${count === 1 ? one : many}`; }

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined) node.textContent = text;
    if (className) node.className = className;
    return node;
  }

  function differenceText(spread) {
    if (!spread) return null;
    return `${shown(spread.medianDb)} dB (quartiles ${shown(spread.lowerQuartileDb)} to ${shown(spread.upperQuartileDb)} dB, ` +
           `${spread.count} path-hours)`;
  }

  function showSummary(answer) {
    const log = answer.log;
    const summary = answer.summary;
    const out = $('spots-summary');
    const lines = [];
    lines.push(element('p', `${answer.inputs.file}: ${log.format}, ${counted(log.spots, 'spot', 'spots')} read` +
                            (log.badRows > 0 ? `, ${counted(log.badRows, 'row', 'rows')} not read` : '') + '.'));
    for (const bad of log.firstBadRows) lines.push(element('p', `Line ${bad.line}: ${bad.reason}`, 'hint'));
    const left = log.spotsOutsideBands + log.spotsInOneSquare + log.spotsBeyondLimit;
    if (left > 0) {
      lines.push(element('p', `${counted(left, 'spot', 'spots')} left out (off the HF amateur bands, both ends in one ` +
                              'square, or beyond the path-hours scored).', 'hint'));
    }
    if (summary.pathHours === 0) {
      lines.push(element('p', 'No heard path-hour to score.', 'spots-figure'));
      out.replaceChildren(...lines);
      return;
    }
    lines.push(element('p', `Heard path-hours called open: ${summary.open} of ${summary.pathHours} ` +
                            `(${percentOf(summary.open, summary.pathHours)} %)`, 'spots-figure'));
    const difference = differenceText(summary.predictedLessObservedSnr);
    lines.push(element('p', difference ? `Median predicted − observed SNR: ${difference}`
                                       : 'No predicted SNR: the log names no mode the noise model knows (choose one).',
                       'spots-figure'));
    const table = element('table', undefined, 'spots-table');
    const head = element('tr');
    for (const title of ['Band', 'Heard', 'Open', 'Median pred. − obs.']) head.append(element('th', title));
    table.append(head);
    for (const row of summary.byBand) {
      const tr = element('tr');
      const spread = row.predictedLessObservedSnr;
      for (const cell of [row.name, String(row.pathHours), `${row.open} (${percentOf(row.open, row.pathHours)} %)`,
                          spread ? `${shown(spread.medianDb)} dB` : '–']) {
        tr.append(element('td', cell));
      }
      table.append(tr);
    }
    lines.push(table);
    out.replaceChildren(...lines);
  }

  function showMap(blob) {
    const image = $('spots-map-image');
    if (mapUrl) URL.revokeObjectURL(mapUrl);
    mapUrl = blob ? URL.createObjectURL(blob) : null;
    image.hidden = !mapUrl;
    if (mapUrl) image.src = mapUrl; else image.removeAttribute('src');
  }

  async function send(file) {
    const mine = ++sequence;
    if (file.size > largestBytes) {
      setStatus(`${file.name}: larger than the ${Math.round(largestBytes / 1048576)} MiB a spot log may be`, true);
      setState('error');
      return;
    }
    setState('busy');
    setStatus(`Scoring ${file.name} …`);
    let bytes;
    try {
      bytes = await file.arrayBuffer();
    } catch (error) {
      setStatus(`${file.name}: cannot be read`, true);
      setState('error');
      return;
    }
    const query = parameters(file.name);
    panel.dataset.query = query.toString();
    const scored = await post('/api/spots', query, bytes, 'json');
    if (mine !== sequence) return;
    if (!scored.ok) {
      setStatus(refusalText(file.name, scored), true);
      setState('error');
      return;
    }
    showSummary(scored.body);
    showMap(null);
    if (scored.body.summary.pathHours > 0) {
      const map = await post('/chart/spots.svg', query, bytes, 'svg');
      if (mine !== sequence) return;
      if (!map.ok) {
        setStatus(refusalText(file.name, map), true);
        setState('error');
        return;
      }
      showMap(map.body);
    }
    clearStatus();
    setState('done');
  }

  const drop = $('spots-drop');
  const chooser = $('spots-file');
  const hasFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
  chooser.addEventListener('change', () => {
    if (chooser.files.length > 0) send(chooser.files[0]);
    chooser.value = '';
  });
  drop.addEventListener('dragover', (event) => {
    if (!hasFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const files = event.dataTransfer ? event.dataTransfer.files : [];
    if (files.length > 0) send(files[0]);
  });
  // A file dropped beside the zone is not opened in place of the page.
  for (const type of ['dragover', 'drop']) {
    window.addEventListener(type, (event) => {
      if (hasFiles(event) && !drop.contains(event.target)) {
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = 'none';
      }
    });
  }
  setState('idle');
})();
