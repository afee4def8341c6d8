"""hopwise atlas: coverage maps of many transmitters, bands, hours and months on a Dask cluster, in one Zarr store.

    python3 -m hopwise.atlas --tx JO01 --tx FN31 --band 20m --hours 18,19 --months 12 --ssn 80 --step 10 \\
        --workers 2 --output atlas.zarr

One task is one transmitter in one month: its maps of every band and hour (the same as ``hopwise.coverage_map``
and ``hopwise map`` give them), written into the store as one chunk of each variable, then marked done. Tasks
already marked done are not computed again, so the same command run again after an interruption finishes the
job. Without ``--scheduler`` the job runs on a ``LocalCluster`` of this machine; with ``--scheduler
tcp://HOST:PORT`` on that cluster, whose workers must have the package and see the output folder.

The store is an xarray Dataset over ``tx`` x ``month`` x ``band`` x ``hour`` x ``lat`` x ``lon`` following the CF
conventions: ``lat`` in ``degrees_north``, ``lon`` in ``degrees_east`` (east positive, unlike the program's own
west-positive longitudes, which the transmitters are given in). ``done`` (``tx`` x ``month``) says which tasks
are in the store; the cells of a task that is not done are undefined.
"""

import argparse
import dataclasses
import datetime
import json
import os
import shutil
import signal
import sys
import time
import uuid
from typing import List, Optional, Sequence, Tuple

import numpy as np

from . import _api
from ._errors import InvalidInput

# The variables of a task's chunk, all over (tx, month, band, hour, lat, lon), and their types in the store.
CELL_VARIABLES = {
    "days_percent": np.int8,
    "days": np.float32,
    "signal_db": np.float32,
    "elevation_deg": np.float32,
    "quality_index": np.int16,
    "reach": np.int8,
    "mode": object,  # texts of any length ("2F", "1F1R2F")
}
CELL_DIMS = ("tx", "month", "band", "hour", "lat", "lon")
PROGRAM = "hopwise atlas"


@dataclasses.dataclass(frozen=True)
class AtlasJob:
    """What an atlas holds; two runs with equal jobs write the same store."""

    transmitters: Tuple[Tuple[str, float, float], ...]  # (name, latitude north, longitude WEST)
    bands: Tuple[str, ...]
    hours: Tuple[int, ...]
    months: Tuple[int, ...]
    year: int
    day: int
    sunspot_numbers: Optional[Tuple[float, ...]]  # per month, or None with fluxes
    fluxes_sfu: Optional[Tuple[float, ...]]
    long_path: bool
    step_deg: float

    def date(self, month_index: int) -> datetime.date:
        return datetime.date(self.year, self.months[month_index], self.day)

    def solar(self, month_index: int) -> dict:
        if self.sunspot_numbers is not None:
            return {"ssn": self.sunspot_numbers[month_index]}
        return {"flux": self.fluxes_sfu[month_index]}

    def tasks(self) -> List[Tuple[int, int]]:
        return [(t, m) for t in range(len(self.transmitters)) for m in range(len(self.months))]

    def to_json(self) -> str:
        return json.dumps(dataclasses.asdict(self), sort_keys=True)


# ---------------------------------------------------------------------------------------------------------------
# A task: one transmitter in one month


def band_map(job: AtlasJob, t: int, m: int, b: int):
    """The coverage map (an xarray Dataset) of transmitter `t` in month `m` on band `b`, for every hour."""
    return _api.coverage_map(_api.Place(*job.transmitters[t]), band=job.bands[b], hours=list(job.hours),
                             step=job.step_deg, date=job.date(m), long_path=job.long_path, threads=1, **job.solar(m))


def compute_task(job: AtlasJob, output: str, t: int, m: int) -> int:
    """Computes one task and writes it into the store at `output`, a band at a time (each band's chunk of every
    variable, replaced whole: a task computed twice writes the same bytes), then marks it done. Returns its
    cell-hours."""
    import zarr

    store = zarr.open_group(output, mode="r+")
    cell_hours = 0
    for b in range(len(job.bands)):
        ds = band_map(job, t, m, b)
        for variable, kind in CELL_VARIABLES.items():
            store[variable][t, m, b] = ds[variable].values.astype(kind)
        cell_hours += int(ds.reach.size)
        if m == 0 and b == 0:
            store["distance_km"][t] = ds.distance_km.values
            store["bearing_deg"][t] = ds.bearing_deg.values
    store["done"][t, m] = True
    return cell_hours


# ---------------------------------------------------------------------------------------------------------------
# The store


def create_store(job: AtlasJob, output: str) -> None:
    """Writes the store's layout, its coordinates and the done marks (all False); the cells follow task by task."""
    import dask.array as da
    import numcodecs
    import xarray as xr
    import zarr

    grid = _api.map_coords(job.step_deg, job.hours)
    attrs = _api.map_variable_attrs()
    n_tx, n_month, n_band, n_hour = len(job.transmitters), len(job.months), len(job.bands), len(job.hours)
    n_lat, n_lon = len(grid["lat"][1]), len(grid["lon"][1])
    shape = (n_tx, n_month, n_band, n_hour, n_lat, n_lon)
    # One chunk per transmitter, month and band: what a task writes at once, and what a reader reads of a map.
    chunks = (1, 1, 1, n_hour, n_lat, n_lon)
    data = {}
    for variable, kind in CELL_VARIABLES.items():
        if kind is not object:
            data[variable] = (CELL_DIMS, da.zeros(shape, dtype=kind, chunks=chunks), attrs[variable])
    for variable in ("distance_km", "bearing_deg"):
        data[variable] = (("tx", "lat", "lon"), da.zeros((n_tx, n_lat, n_lon), dtype=np.float32,
                                                         chunks=(1, n_lat, n_lon)), attrs[variable])
    data["done"] = (("tx", "month"), np.zeros((n_tx, n_month), dtype=bool),
                    {"long_name": "the task of this transmitter and month is in the store"})
    solar = ({"sunspot_number": ("month", np.array(job.sunspot_numbers, dtype=np.float32),
                                 {"long_name": "smoothed sunspot number"})}
             if job.sunspot_numbers is not None else
             {"flux_sfu": ("month", np.array(job.fluxes_sfu, dtype=np.float32),
                           {"long_name": "10.7 cm solar flux", "units": "sfu"})})
    bands = {b.name: b.frequency_mhz for b in _api.AMATEUR_BANDS}
    coords = {
        "tx": ("tx", np.array([name for name, _, _ in job.transmitters], dtype=str),
               {"long_name": "transmitter"}),
        "tx_lat": ("tx", np.array([lat for _, lat, _ in job.transmitters], dtype=np.float32),
                   {"standard_name": "latitude", "units": "degrees_north"}),
        "tx_lon": ("tx", np.array([0.0 - lon for _, _, lon in job.transmitters], dtype=np.float32),
                   {"standard_name": "longitude", "long_name": "transmitter longitude (east positive)",
                    "units": "degrees_east"}),
        "month": ("month", np.array(job.months, dtype=np.int8), {"long_name": "month of the year"}),
        "date": ("month", np.array([job.date(m).isoformat() for m in range(n_month)], dtype=str),
                 {"long_name": "date of the month's maps"}),
        "band": ("band", np.array(job.bands, dtype=str), {"long_name": "amateur band"}),
        "frequency_mhz": ("band", np.array([bands[b] for b in job.bands], dtype=np.float32),
                          {"long_name": "frequency", "units": "MHz"}),
        "hour": grid["hour"],
        "lat": grid["lat"],
        "lon": grid["lon"],
    }
    coords.update(solar)
    store_attrs = {
        "Conventions": "CF-1.8",
        "title": "HF coverage atlas",
        "path": "long" if job.long_path else "short",
        "grid_step_deg": float(job.step_deg),
        "longitudes": _api.LONGITUDES_NOTE,
        "atlas": job.to_json(),
    }
    ds = xr.Dataset(data, coords=coords, attrs=store_attrs)
    # No fill values: every cell is written by its task (and no NaN goes into the file's metadata).
    encoding = {name: {"_FillValue": None} for name in ds.variables if ds[name].dtype.kind not in "Ub"}
    encoding["done"] = {"chunks": (1, 1)}  # one chunk per task: tasks mark themselves done side by side
    # Made beside its place and moved there whole, so that a store is never found half made.
    making = f"{output}.making-{os.getpid()}"
    shutil.rmtree(making, ignore_errors=True)
    try:
        ds.to_zarr(making, mode="w", compute=False, encoding=encoding)
        # The modes are texts of any length, which xarray would only lay out by computing them: made by zarr
        # itself, as xarray reads it back (a variable-length text encoding, the dimensions in _ARRAY_DIMENSIONS).
        modes = zarr.open_group(making, mode="r+").create_dataset(
            "mode", shape=shape, chunks=chunks, dtype=object, object_codec=numcodecs.VLenUTF8(), fill_value=None)
        modes.attrs.update({"_ARRAY_DIMENSIONS": list(CELL_DIMS), **attrs["mode"]})
        zarr.consolidate_metadata(making)
        os.rename(making, output)
    except BaseException:
        shutil.rmtree(making, ignore_errors=True)
        raise


def stored_job(output: str) -> Optional[str]:
    """The atlas a store at `output` holds (its job as JSON), or None when there is no store there."""
    import zarr

    try:
        group = zarr.open_group(output, mode="r")
    except (zarr.errors.GroupNotFoundError, OSError, ValueError):
        return None
    return group.attrs.get("atlas")


def done_tasks(output: str) -> np.ndarray:
    import zarr

    return np.asarray(zarr.open_group(output, mode="r")["done"][:], dtype=bool)


# ---------------------------------------------------------------------------------------------------------------
# Running a job


@dataclasses.dataclass
class JobReport:
    tasks: int
    already_done: int
    computed: int
    cell_hours: int
    seconds: float


def run(job: AtlasJob, output: str, client, progress: bool = True, log=print) -> JobReport:
    """Runs the tasks of `job` that the store at `output` does not hold yet on `client` (a dask.distributed
    Client) and returns what was done. A store of another atlas at `output` is refused, never overwritten."""
    import distributed

    held = stored_job(output)
    if held is None and os.path.exists(output):
        raise InvalidInput(f"output: {output} exists and is not an atlas; give another --output", "output",
                           f"{output} exists and is not an atlas")
    if held is None:
        create_store(job, output)
    elif held != job.to_json():
        raise InvalidInput(f"output: {output} holds another atlas; give another --output or remove it", "output",
                           f"{output} holds another atlas")
    done = done_tasks(output)
    pending = [(t, m) for t, m in job.tasks() if not done[t, m]]
    already = len(job.tasks()) - len(pending)
    if already:
        log(f"{PROGRAM}: {already} of {len(job.tasks())} tasks already in {output}")
    start = time.monotonic()
    # One key per task of this run (a run again after an interruption, on the same cluster, computes afresh); a
    # task whose worker dies is computed again by another worker and writes the same chunks.
    # The job (all the transmitters) goes to every worker once, not with every task.
    run_id = uuid.uuid4().hex[:12]
    shared = client.scatter(job, broadcast=True, hash=False) if pending else None
    futures = client.map(compute_task, [shared] * len(pending), [output] * len(pending), [t for t, _ in pending],
                         [m for _, m in pending], key=[f"hopwise-atlas-{run_id}-{t}-{m}" for t, m in pending],
                         retries=2)
    try:
        if futures and progress:
            distributed.progress(futures)
            print(file=sys.stdout, flush=True)
        cell_hours = sum(client.gather(futures))
    except BaseException:
        client.cancel(futures)
        raise
    return JobReport(len(job.tasks()), already, len(pending), cell_hours, time.monotonic() - start)


# ---------------------------------------------------------------------------------------------------------------
# The command


def _numbers(text: str, field: str, low: int, high: int) -> List[int]:
    """Whole numbers from "18,19", "0-23" or "11-2" (across the year's or day's end)."""
    values = []
    for part in text.split(","):
        part = part.strip()
        ends = part.split("-") if "-" in part[1:] else [part]
        try:
            numbers = [int(end) for end in ends]
        except ValueError:
            numbers = []
        if not 1 <= len(numbers) <= 2:
            raise InvalidInput(f"{field}: '{part}' is not a whole number or a range such as {low}-{high}", field,
                               f"'{part}' is not a whole number or a range")
        if not all(low <= n <= high for n in numbers):
            raise InvalidInput(f"{field}: '{part}' is outside {low}..{high}", field,
                               f"'{part}' is outside {low}..{high}")
        if len(numbers) == 1:
            values.append(numbers[0])
        else:
            first, last = numbers
            span = last - first if last >= first else last + (high - low + 1) - first
            values.extend(low + (first - low + i) % (high - low + 1) for i in range(span + 1))
    if len(set(values)) != len(values):
        raise InvalidInput(f"{field}: '{text}' names a value twice", field, f"'{text}' names a value twice")
    return values


def grid_squares(characters: int) -> List[str]:
    """Every Maidenhead field (2 characters: 324) or square (4 characters: 32,400) in the locators' own order:
    "AA", "AB", .. "AR", "BA", .. and within a field "AA00", "AA01", .. "AA99"."""
    letters = "ABCDEFGHIJKLMNOPQR"
    fields = [a + b for a in letters for b in letters]
    if characters == 2:
        return fields
    return [f[0] + f[1] + str(x) + str(y) for f in fields for x in range(10) for y in range(10)]


def _solar_list(text: Optional[str], field: str, months: int) -> Optional[Tuple[float, ...]]:
    if text is None:
        return None
    values = []
    for part in text.split(","):
        try:
            values.append(float(part))
        except ValueError:
            raise InvalidInput(f"{field}: '{part}' is not a number", field, f"'{part}' is not a number") from None
    if len(values) == 1:
        values = values * months
    if len(values) != months:
        raise InvalidInput(f"{field}: give one value, or one per month ({months})", field,
                           "one value, or one per month")
    for value in values:
        _api._solar(value if field == "ssn" else None, value if field == "flux" else None)
    return tuple(values)


def job_of(args) -> AtlasJob:
    places = list(args.tx or [])
    for name in args.tx_file or []:
        try:
            with open(name, encoding="utf-8") as lines:
                places += [line.strip() for line in lines if line.strip() and not line.lstrip().startswith("#")]
        except OSError as error:
            raise InvalidInput(f"tx-file: {name}: {error.strerror}", "tx-file", error.strerror) from None
    if args.tx_grid:
        places += grid_squares(args.tx_grid)
    if not places:
        raise InvalidInput("tx: give transmitters with --tx, --tx-file or --tx-grid", "tx", "no transmitters")
    transmitters = []
    for text in places:
        p = _api.place(text, field="tx", name="TRANSMITTER")
        transmitters.append((p.name, p.latitude_deg, p.longitude_deg))
    bands = []
    for text in args.band or [b.name for b in _api.AMATEUR_BANDS]:
        for name in text.split(","):
            _, band = _api._frequency(None, name)
            if band in bands:
                raise InvalidInput(f"band: {band} is given twice", "band", f"{band} is given twice")
            bands.append(band)
    months = _numbers(args.months, "months", 1, 12)
    hours = _numbers(args.hours, "hours", 0, _api.LAST_HOUR_UTC)
    year = args.year if args.year is not None else datetime.datetime.now(datetime.timezone.utc).year
    if args.ssn is not None and args.flux is not None:
        raise InvalidInput("ssn: give only one of --ssn and --flux", "ssn", "give only one of --ssn and --flux")
    ssn = _solar_list(args.ssn, "ssn", len(months))
    flux = _solar_list(args.flux, "flux", len(months))
    if ssn is None and flux is None:
        flux = (_api.DEFAULT_FLUX_SFU,) * len(months)
    job = AtlasJob(tuple(transmitters), tuple(bands), tuple(hours), tuple(months), year, args.day, ssn, flux,
                     bool(args.long), float(args.step))
    for m in range(len(months)):
        try:
            _api._date(f"{year:04d}-{job.months[m]:02d}-{args.day:02d}", "day")
        except InvalidInput:
            raise InvalidInput(f"day: {job.months[m]}/{args.day} is not a day of {year} from {_api.EARLIEST_YEAR} on", "day",
                               "not a day of every month asked for") from None
    _api.map_grid(job.step_deg)
    return job


def parser() -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(
        prog="python3 -m hopwise.atlas",
        description="Coverage maps of many transmitters, bands, hours and months on a Dask cluster, written to one "
                    "Zarr store. Run the same command again to finish an interrupted job.")
    p.add_argument("--tx", action="append", metavar="PLACE",
                   help="a transmitter as the command line takes it (locator, 51.5N,0.1W,NAME, or degrees north "
                        "and WEST positive); repeatable")
    p.add_argument("--tx-file", action="append", metavar="FILE", help="transmitters, one place a line")
    p.add_argument("--tx-grid", type=int, choices=(2, 4), help="every 2-character field or 4-character square")
    p.add_argument("--band", action="append", metavar="BAND", help="160m .. 10m; repeatable or comma-separated "
                   "(default: every band)")
    every_hour = f"0-{_api.LAST_HOUR_UTC}"
    p.add_argument("--hours", default=every_hour, help=f"UTC hours: 18,19 or {every_hour} (default)")
    p.add_argument("--months", default="1-12", help="months: 12, 6,12 or 1-12 (default)")
    p.add_argument("--year", type=int, help="year of the dates (default: this year)")
    p.add_argument("--day", type=int, default=15, help="day of every month's date (default 15)")
    p.add_argument("--ssn", help="sunspot number: one, or one per month (comma-separated)")
    p.add_argument("--flux", help="10.7 cm flux instead: one, or one per month "
                   f"(default {_api.DEFAULT_FLUX_SFU:g})")
    p.add_argument("--long", action="store_true", help="long path")
    p.add_argument("--step", type=float, default=_api.DEFAULT_GRID_STEP_DEG,
                   help=f"grid step in degrees, dividing 180 (default {_api.DEFAULT_GRID_STEP_DEG:g})")
    p.add_argument("--output", required=True, metavar="FOLDER", help="the Zarr store (a folder every worker sees)")
    p.add_argument("--scheduler", metavar="ADDRESS", help="an existing Dask scheduler (tcp://HOST:PORT) instead "
                   "of a local cluster")
    p.add_argument("--workers", type=int, help="worker processes of the local cluster (default: one per core)")
    p.add_argument("--no-progress", action="store_true", help="no progress bar")
    return p


def _interrupted(signum, frame):
    raise KeyboardInterrupt


def main(argv: Optional[Sequence[str]] = None) -> int:
    args = parser().parse_args(argv)
    try:
        job = job_of(args)
    except InvalidInput as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        return 2
    if args.workers is not None and args.workers < 1:
        print(f"{PROGRAM}: --workers: at least 1", file=sys.stderr)
        return 2

    import distributed

    signal.signal(signal.SIGTERM, _interrupted)
    cluster = None
    output = os.path.abspath(args.output)
    try:
        if args.scheduler:
            client = distributed.Client(args.scheduler)
        else:
            workers = args.workers or os.cpu_count() or 1
            cluster = distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                               dashboard_address=None)
            client = distributed.Client(cluster)
        with client:
            report = run(job, output, client, progress=not args.no_progress)
            threads = sum(client.nthreads().values())
    except KeyboardInterrupt:
        held = done_tasks(output).sum() if stored_job(output) == job.to_json() else 0
        print(f"{PROGRAM}: interrupted; {held} of {len(job.tasks())} tasks are in {args.output}: run the same "
              "command again to finish", file=sys.stderr)
        return 130
    except InvalidInput as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        return 2
    finally:
        if cluster is not None:
            cluster.close()
    rate = report.cell_hours / report.seconds if report.seconds > 0 else 0.0
    print(f"{PROGRAM}: {report.computed} tasks computed ({report.already_done} already in the store), "
          f"{report.cell_hours} cell-hours in {report.seconds:.1f} s: {rate:.0f} cell-hours per second on "
          f"{threads} worker threads, {rate / max(threads, 1):.0f} per thread")
    return 0


if __name__ == "__main__":
    sys.exit(main())
