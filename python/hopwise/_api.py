"""The package's value types, enums and functions over the C++ library (hopwise._hopwise).

Longitudes of places are degrees WEST positive, as the library takes them; the Datasets' ``lon`` is CF's
``degrees_east``.
"""

import dataclasses
import datetime
import enum
import math
from typing import Optional, Sequence, Tuple

import numpy as np
import xarray as xr

from . import _hopwise
from ._errors import InvalidInput

# A thread count that leaves the count to the work (a few milliseconds of work: the caller's thread only).
THREADS_FROM_WORK = int(_hopwise.LIMITS["threads_from_work"])

# The library's bounds and defaults, as it checks and takes them.
EARLIEST_YEAR = int(_hopwise.LIMITS["earliest_year"])
LAST_HOUR_UTC = int(_hopwise.LIMITS["last_hour_utc"])
MOST_MAP_HOURS = int(_hopwise.LIMITS["most_map_hours"])
HIGHEST_FREQUENCY_MHZ = float(_hopwise.LIMITS["highest_frequency_mhz"])
DEFAULT_FLUX_SFU = float(_hopwise.DEFAULTS["flux_sfu"])
DEFAULT_END_HOUR_UTC = float(_hopwise.DEFAULTS["end_hour_utc"])
DEFAULT_STEP_HOURS = float(_hopwise.DEFAULTS["step_hours"])
DEFAULT_GRID_STEP_DEG = float(_hopwise.DEFAULTS["grid_step_deg"])
DEFAULT_POWER_KW = float(_hopwise.DEFAULTS["power_kw"])


# ---------------------------------------------------------------------------------------------------------------
# Choices


class PathDirection(enum.Enum):
    SHORT = "short"
    LONG = "long"


class Polarisation(enum.Enum):
    HORIZONTAL = "horizontal"
    VERTICAL = "vertical"
    ISOTROPIC = "isotropic"


class Method(enum.Enum):
    """Ray tracing; the zone method (long paths only); the zone method with skewed paths near the ends."""

    RAY = "ray"
    ZONE = "zone"
    ZONE_SKEWED = "zone-skew"


class Modes(enum.Enum):
    """The best mode of every time step, or every mode found."""

    BEST = "best"
    ALL = "all"


class PredictionOutcome(enum.Enum):
    COMPUTED = "computed"
    ZONE_PATH_TOO_SHORT = "zone path too short"


class Reach(enum.IntEnum):
    """What a coverage map's cell holds at an hour (the ``reach`` variable's values)."""

    CLOSED = 0  # no usable mode
    OPEN = 1  # a usable best mode
    SKIP = 2  # no usable mode, nearer than a first hop reaches on its bearing (short path only)


_POLARISATIONS = (Polarisation.HORIZONTAL, Polarisation.VERTICAL, Polarisation.ISOTROPIC)
_METHODS = (Method.RAY, Method.ZONE, Method.ZONE_SKEWED)


def _refusal(field: str, reason: str) -> InvalidInput:
    """The refusal of the input `field`: "field: reason"."""
    return InvalidInput(f"{field}: {reason}", field, reason)


def _choice(kind, value, field):
    """An enum member from a member or its value ("vertical"), else InvalidInput."""
    if isinstance(value, kind):
        return value
    try:
        return kind(value.lower() if isinstance(value, str) else value)
    except ValueError:
        allowed = ", ".join(member.value for member in kind)
        raise _refusal(field, f"expected one of {allowed}, got {value!r}") from None


# ---------------------------------------------------------------------------------------------------------------
# Value types


@dataclasses.dataclass(frozen=True)
class Place:
    """A place: latitude north positive, longitude WEST positive (east negative), in degrees."""

    name: str
    latitude_deg: float
    longitude_deg: float

    @property
    def longitude_east_deg(self) -> float:
        """The longitude in the east-positive convention of CF and GIS tools."""
        return 0.0 - self.longitude_deg


@dataclasses.dataclass(frozen=True)
class SolarActivity:
    """Solar activity as a consistent pair: the smoothed sunspot number and the 10.7 cm flux (sfu)."""

    sunspot_number: float
    flux_sfu: float

    @classmethod
    def from_sunspot_number(cls, sunspot_number: float) -> "SolarActivity":
        return cls(*_library(_hopwise.solar, _number(sunspot_number, "ssn"), None))

    @classmethod
    def from_flux(cls, flux_sfu: float) -> "SolarActivity":
        return cls(*_library(_hopwise.solar, None, _number(flux_sfu, "flux")))


@dataclasses.dataclass(frozen=True)
class Antenna:
    """An antenna: its polarisation, height above ground (m) and gain (dBd)."""

    polarisation: Polarisation = Polarisation.HORIZONTAL
    height_m: float = 0.0
    gain_dbd: float = 0.0


@dataclasses.dataclass(frozen=True)
class Station:
    """A station: frequency (MHz), the two antennas and the transmitter's power (kW)."""

    frequency_mhz: float
    transmitter: Antenna = Antenna()
    power_kw: float = DEFAULT_POWER_KW
    receiver: Antenna = Antenna()

    @classmethod
    def default(cls, frequency_mhz: float) -> "Station":
        """The station a frequency implies: above 7.3 MHz horizontal antennas at 20 m with 8 dBd at the
        transmitter and 6 dBd at the receiver, else vertical ones at ground level with 0 dBd; 1 kW."""
        return _station_of(_library(_hopwise.default_station, _number(frequency_mhz, "freq")))

    def _tuple(self):
        def antenna(a: Antenna):
            polarisation = _choice(Polarisation, a.polarisation, "polarisation")
            return (_POLARISATIONS.index(polarisation), _number(a.height_m, "height_m"),
                    _number(a.gain_dbd, "gain_dbd"))

        return (_number(self.frequency_mhz, "freq"), _number(self.power_kw, "power_kw"),
                antenna(self.transmitter), antenna(self.receiver))


def _station_of(t) -> Station:
    def antenna(a):
        return Antenna(_POLARISATIONS[a[0]], a[1], a[2])

    return Station(t[0], antenna(t[2]), t[1], antenna(t[3]))


@dataclasses.dataclass(frozen=True)
class Band:
    """An amateur band of the band chart, at its representative frequency."""

    name: str
    frequency_mhz: float


AMATEUR_BANDS: Tuple[Band, ...] = tuple(Band(name, frequency) for name, frequency in _hopwise.amateur_bands())


@dataclasses.dataclass(frozen=True)
class EndSun:
    """Sunrise and sunset of one end (minutes of the UTC day); ``valid`` False where the sun neither rises nor
    sets on the date (the figures are 0 then)."""

    valid: bool
    sunrise_minute_utc: int
    sunset_minute_utc: int
    grayline_half_width_min: int


@dataclasses.dataclass(frozen=True)
class PathFigures:
    """What a set-up path knows of itself. Longitudes of the ends are degrees WEST positive."""

    transmitter: Place
    receiver: Place
    date: datetime.date
    direction: PathDirection
    solar: SolarActivity
    distance_km: float
    central_angle_deg: float
    tx_bearing_deg: float
    rx_bearing_deg: float
    min_f_hops: float
    min_hop_elevation_deg: float
    highest_order_elevation_deg: float
    transmitter_sun: EndSun
    receiver_sun: EndSun
    grayline_openings: Tuple[Tuple[int, int], ...]  # (start, end) minutes of the UTC day; the end may pass 1440


@dataclasses.dataclass(frozen=True)
class PredictionRow:
    """A row of the results table. ``shows_values`` is False where the table shows no values (no days, or a signal
    below -10 dB); its percent, quality index and stars are 0 and empty then."""

    time_utc: float
    first_of_step: bool
    shows_values: bool
    mode: str
    elevation_deg: float
    tx_end_angle_deg: float
    rx_end_angle_deg: float
    days: float
    days_percent: int
    signal_db: float
    quality_index: int
    quality_stars: str
    rx_skew_deg: float
    tx_skew_deg: float


_ROW_UNITS = {
    "time_utc": ("UTC time of the step", "hour"),
    "elevation_deg": ("elevation angle", "degree"),
    "tx_end_angle_deg": ("end angle at the transmitter (0 = none)", "degree"),
    "rx_end_angle_deg": ("end angle at the receiver (0 = none)", "degree"),
    "days": ("days of a 30-day month on which the mode is open", "day"),
    "days_percent": ("percentage of days on which the mode is open", "percent"),
    "signal_db": ("signal, dB over 0.5 microvolt", "dB"),
    "quality_index": ("quality index", "1"),
    "rx_skew_deg": ("skew at the receiver", "degree"),
    "tx_skew_deg": ("skew at the transmitter", "degree"),
}


@dataclasses.dataclass(frozen=True)
class Prediction:
    """A path prediction: its rows in time order, and the results table as the program writes it (``text``)."""

    outcome: PredictionOutcome
    rows: Tuple[PredictionRow, ...]
    highest_accepted_elevation_deg: float
    text: str = dataclasses.field(repr=False)

    def to_dataset(self) -> xr.Dataset:
        """The rows as an xarray Dataset over the dimension ``row``, one variable per column."""
        data = {}
        for field in dataclasses.fields(PredictionRow):
            values = np.array([getattr(row, field.name) for row in self.rows])
            if values.size == 0:
                values = np.array([], dtype=str if field.type is str else float)
            attrs = {}
            if field.name in _ROW_UNITS:
                attrs = {"long_name": _ROW_UNITS[field.name][0], "units": _ROW_UNITS[field.name][1]}
            data[field.name] = ("row", values, attrs)
        return xr.Dataset(data, attrs={"outcome": self.outcome.value})


# ---------------------------------------------------------------------------------------------------------------
# Inputs


def _number(value, field) -> float:
    try:
        number = float(value)
    except (TypeError, ValueError):
        raise _refusal(field, f"{value!r} is not a number") from None
    if not math.isfinite(number):
        raise _refusal(field, f"{value!r} is not a finite number")
    return number


def _refined(error: InvalidInput, field: str) -> InvalidInput:
    """The library's refusal of an input, named after the input."""
    return _refusal(field, error.reason)


# The library names its inputs as the command line's options; the package names them after its parameters.
_LIBRARY_FIELDS = {
    "tx": "transmitter",
    "rx": "receiver",
    "time": "time_utc",
    "angle": "elevation_deg",
    "from": "start_utc",
    "to": "end_utc",
    "max-angle": "max_angle_deg",
    "hour": "hours",
    **{name: "station" for name in ("power", "tx-antenna", "tx-height", "tx-gain", "rx-antenna", "rx-height",
                                    "rx-gain")},
}


def _library(call, *args, step: str = "step"):
    """`call(*args)` with the library's refusals named after the package's parameters (`step` is the name of the
    library's "step": the grid step of a map, the time step of a prediction)."""
    try:
        return call(*args)
    except InvalidInput as error:
        field = step if error.field == "step" else _LIBRARY_FIELDS.get(error.field, error.field)
        raise _refusal(field, error.reason) from None


def place(value, *, field: str = "place", name: Optional[str] = None) -> Place:
    """A place from a ``Place``, a text as the command line takes it (a Maidenhead locator such as ``"FN31pr"``,
    ``"51.5N,0.1W"``, or signed degrees north and WEST positive such as ``"51.5,0.1"``, each optionally followed by
    ``",NAME"``) or a ``(latitude, longitude)`` tuple in degrees north and WEST positive (optionally with a third
    item, the name). ``name`` is the name of coordinates given without one."""
    default_name = name if name is not None else field.upper()
    if isinstance(value, Place):
        return value
    if isinstance(value, str):
        try:
            return Place(*_hopwise.read_place(value, default_name))
        except InvalidInput as error:
            raise _refined(error, field) from None
    if isinstance(value, (tuple, list)) and len(value) in (2, 3):
        label = str(value[2]) if len(value) == 3 else default_name
        return Place(label, _number(value[0], field), _number(value[1], field))
    raise _refusal(field, f"expected a locator, a place text or a (latitude, longitude) tuple, got {value!r}")


def _date(value, field: str = "date") -> datetime.date:
    if value is None:
        return datetime.datetime.now(datetime.timezone.utc).date()
    if isinstance(value, datetime.datetime):
        value = value.date()
    if isinstance(value, datetime.date):
        parsed = _hopwise.parse_date(value.isoformat())
    elif isinstance(value, str):
        parsed = _hopwise.parse_date(value)
    else:
        parsed = None
    if parsed is None:
        raise _refusal(field, f"{value!r} is not a date from {EARLIEST_YEAR} on (YYYY-MM-DD)")
    return datetime.date(*parsed)


def _solar(ssn, flux) -> Tuple[Optional[float], Optional[float]]:
    if ssn is not None and flux is not None:
        raise _refusal("ssn", "give only one of ssn and flux")
    most = float(_hopwise.LIMITS["most_sunspot_number"])
    if ssn is not None:
        ssn = _number(ssn, "ssn")
        if abs(ssn) > most:
            raise _refusal("ssn", f"{ssn:g} is beyond {most:g}")
    if flux is not None:
        flux = _number(flux, "flux")
        if abs(_hopwise.solar(None, flux)[0]) > most:
            raise _refusal("flux", f"{flux:g} is out of range (its sunspot number is beyond {most:g})")
    return ssn, flux


def _frequency(freq, band) -> Tuple[float, str]:
    """The frequency (MHz) and the band's name ("20M", or "" for a frequency given as a number)."""
    if (freq is None) == (band is None):
        raise _refusal("freq", "give the frequency with freq= (MHz) or band= (e.g. '20m'), one of them")
    if band is not None:
        if isinstance(band, Band):
            return band.frequency_mhz, band.name
        wanted = str(band).strip().upper()
        for b in AMATEUR_BANDS:
            if b.name == wanted:
                return b.frequency_mhz, b.name
        names = ", ".join(b.name.lower() for b in AMATEUR_BANDS)
        raise _refusal("band", f"{band!r} is not a band ({names})")
    frequency = _number(freq, "freq")
    if not 0.0 < frequency <= HIGHEST_FREQUENCY_MHZ:
        raise _refusal("freq", f"{frequency:g} is out of range (above 0, at most {HIGHEST_FREQUENCY_MHZ:g} MHz)")
    return frequency, ""


def _station(station: Optional[Station], frequency_mhz: float) -> Station:
    if station is None:
        return Station.default(frequency_mhz)
    if not isinstance(station, Station):
        raise _refusal("station", f"expected a Station, got {station!r}")
    return dataclasses.replace(station, frequency_mhz=frequency_mhz)


def _hours(hours, field: str = "hours") -> list:
    if hours is None:
        return list(range(LAST_HOUR_UTC + 1))
    if isinstance(hours, (int, np.integer)):
        hours = [hours]
    result = []
    for hour in hours:
        number = _number(hour, field)
        if number != math.floor(number) or not 0 <= number <= LAST_HOUR_UTC:
            raise _refusal(field, f"{hour!r} is not a whole UTC hour 0..{LAST_HOUR_UTC}")
        result.append(int(number))
    if not result:
        raise _refusal(field, "no hours given")
    return result


def _threads(threads) -> int:
    number = _number(threads, "threads")
    if number != math.floor(number) or number < 0:
        raise _refusal("threads", f"{threads!r} is not a whole number of 0 (as the work is worth) or more")
    return int(number)


def locator_of(p, characters: int = 6) -> str:
    """The Maidenhead locator (2, 4, 6 or 8 characters) of the square that holds a place."""
    where = place(p)
    return _hopwise.locator_of(where.latitude_deg, where.longitude_deg, int(characters))


# ---------------------------------------------------------------------------------------------------------------
# Paths


_HOUR_COORD = {"long_name": "UTC hour", "units": "hour"}


class Path:
    """A set-up path (see ``set_up_path``): immutable, safe to share between threads."""

    def __init__(self, handle, figures: PathFigures):
        self._handle = handle
        self.figures = figures

    def __repr__(self) -> str:
        f = self.figures
        return (f"Path({f.transmitter.name!r} -> {f.receiver.name!r}, {f.date.isoformat()}, "
                f"{f.direction.value} path, {f.distance_km:.0f} km, sunspot number {f.solar.sunspot_number:g})")

    def hourly_muf(self) -> xr.Dataset:
        """The hourly MUF and LUF (MHz) over the dimension ``hour`` (0..23 UTC); the LUF is 0 where the E layer
        sets no lower limit."""
        muf, luf = self._handle.hourly_muf()
        return xr.Dataset(
            {
                "muf_mhz": ("hour", muf, {"long_name": "maximum usable frequency", "units": "MHz"}),
                "luf_mhz": ("hour", luf, {"long_name": "lowest usable frequency (0 = no lower limit)",
                                          "units": "MHz"}),
            },
            coords={"hour": ("hour", np.arange(len(muf)), _HOUR_COORD)},
            attrs=self._attrs(),
        )

    def hop_mufs(self, time_utc: float, hops: Optional[float] = None,
                 elevation_deg: Optional[float] = None) -> xr.Dataset:
        """F2 MUF, F2 height and E MUF at the midpoint of every hop at ``time_utc`` (0..24), over the dimension
        ``hop``. The hop count defaults to the path's fewest F hops, the elevation to that of the minimum-hop F
        mode; the listing as the program writes it is the attribute ``text``."""
        t = _number(time_utc, "time_utc")
        n = None if hops is None else _number(hops, "hops")
        e = None if elevation_deg is None else _number(elevation_deg, "elevation_deg")
        d = _library(self._handle.hop_mufs, t, n, e)
        attrs = self._attrs()
        attrs.update({name: _f32(d[name]) for name in
                      ("time_utc", "hop_count", "elevation_deg", "hop_arc_deg", "hop_length_km")})
        attrs["text"] = d["text"]
        return xr.Dataset(
            {
                "distance_km": ("hop", d["distance_km"], {"long_name": "distance of the hop's midpoint",
                                                          "units": "km"}),
                "f2_muf_mhz": ("hop", d["f2_muf_mhz"], {"long_name": "F2 MUF", "units": "MHz"}),
                "f2_height_km": ("hop", d["f2_height_km"], {"long_name": "F2 height", "units": "km"}),
                "e_muf_mhz": ("hop", d["e_muf_mhz"], {"long_name": "E MUF", "units": "MHz"}),
            },
            coords={"hop": ("hop", d["hop_number"], {"long_name": "hop number", "units": "1"})},
            attrs=attrs,
        )

    def predict(self, freq: Optional[float] = None, *, band=None, station: Optional[Station] = None,
                method=Method.RAY, modes=Modes.BEST, start_utc: float = 0.0,
                end_utc: float = DEFAULT_END_HOUR_UTC, step_hours: float = DEFAULT_STEP_HOURS, max_angle_deg: float = 0.0) -> Prediction:
        """The path prediction at ``freq`` MHz (or ``band="20m"``) from ``start_utc`` to ``end_utc`` every
        ``step_hours``, with the station the frequency implies unless ``station`` is given (its frequency is
        replaced by ``freq``). A zone-method prediction on a path shorter than the method needs is not an error:
        its outcome says so and it has no rows."""
        frequency, _ = _frequency(freq, band)
        chosen = _station(station, frequency)
        method = _choice(Method, method, "method")
        modes = _choice(Modes, modes, "modes")
        d = _library(self._handle.predict, chosen._tuple(), _METHODS.index(method), 1 if modes is Modes.ALL else 0,
                     _number(start_utc, "start_utc"), _number(end_utc, "end_utc"), _number(step_hours, "step_hours"),
                     _number(max_angle_deg, "max_angle_deg"), step="step_hours")
        outcome = PredictionOutcome.ZONE_PATH_TOO_SHORT if d["too_short"] else PredictionOutcome.COMPUTED
        rows = tuple(PredictionRow(**row) for row in d["rows"])
        return Prediction(outcome, rows, d["highest_accepted_elevation_deg"], d["text"])

    def band_chart(self, hours: Optional[Sequence[int]] = None, *, stations: Optional[Sequence[Station]] = None,
                   max_angle_deg: float = 0.0, threads: int = 1) -> xr.Dataset:
        """The band chart: the best ray-tracing mode of every amateur band (``AMATEUR_BANDS``) at each whole UTC
        hour of ``hours`` (default 0..23), as ``predict`` of that hour gives it, over the dimensions ``band`` x
        ``hour``; with the MUF, LUF and grey-line hours per hour. ``stations`` (one per band) replace the default
        stations. Computed on ``threads`` threads (1: the caller's; ``THREADS_FROM_WORK``: as the work is worth);
        the result does not depend on the count. Cells without a usable mode have ``open`` False and figures 0."""
        hour_list = _hours(hours)
        if stations is None:
            chosen = [Station.default(b.frequency_mhz) for b in AMATEUR_BANDS]
        else:
            chosen = list(stations)
            if len(chosen) != len(AMATEUR_BANDS):
                raise _refusal("stations", f"one per band ({len(AMATEUR_BANDS)}), got {len(chosen)}")
        d = _library(self._handle.band_chart, [s._tuple() for s in chosen], hour_list,
                     _number(max_angle_deg, "max_angle_deg"), _threads(threads))
        cells = ("band", "hour")
        open_cells = d["shows_values"]

        # A cell without a usable mode shows no values, as on the chart: figures 0, texts empty.
        def shown(values):
            return np.where(open_cells, values, np.zeros_like(values))

        def shown_text(values):
            return np.where(open_cells, np.array(values, dtype=str), "")
        attrs = self._attrs()
        attrs["caption"] = "\n".join(d["caption"])
        return xr.Dataset(
            {
                "days_percent": (cells, shown(d["days_percent"]).astype(np.int16),
                                 {"long_name": "percentage of days on which the best mode is open",
                                  "units": "percent"}),
                "days": (cells, shown(d["days"]), _with_units("days")),
                "signal_db": (cells, shown(d["signal_db"]), _with_units("signal_db")),
                "elevation_deg": (cells, shown(d["elevation_deg"]), _with_units("elevation_deg")),
                "quality_index": (cells, shown(d["quality_index"]), _with_units("quality_index")),
                "open": (cells, open_cells, {"long_name": "a usable mode (days above 0, signal of -10 dB or more)"}),
                "mode": (cells, shown_text(d["mode"]),
                         {"long_name": "best mode (empty where there is no usable mode)"}),
                "quality_stars": (cells, shown_text(d["quality_stars"]), {"long_name": "quality stars"}),
                "muf_mhz": ("hour", d["muf_mhz"], {"long_name": "maximum usable frequency", "units": "MHz"}),
                "luf_mhz": ("hour", d["luf_mhz"], {"long_name": "lowest usable frequency (0 = no lower limit)",
                                                   "units": "MHz"}),
                "grayline": ("hour", d["grayline"], {"long_name": "a possible grey-line opening overlaps the hour"}),
            },
            coords={
                "band": ("band", [b.name for b in AMATEUR_BANDS], {"long_name": "amateur band"}),
                "frequency_mhz": ("band", np.array([s.frequency_mhz for s in chosen], dtype=np.float32),
                                  {"long_name": "frequency", "units": "MHz"}),
                "hour": ("hour", d["hours_utc"], _HOUR_COORD),
            },
            attrs=attrs,
        )

    def sun_report(self) -> str:
        """Sunrise, sunset and grey-line width of both ends and the openings, as the program's report."""
        return self._handle.sun_report_text()

    def muf_report(self) -> str:
        """The hourly MUF table under its report header, as the program writes it to a report file."""
        return self._handle.hourly_muf_report_text()

    def _attrs(self) -> dict:
        f = self.figures
        return {
            "transmitter": f.transmitter.name,
            "receiver": f.receiver.name,
            "date": f.date.isoformat(),
            "path": f.direction.value,
            "sunspot_number": _f32(f.solar.sunspot_number),
            "flux_sfu": _f32(f.solar.flux_sfu),
            "distance_km": _f32(f.distance_km),
        }


def _f32(value) -> float:
    """A single-precision figure of the library as the shortest decimal that reads back to it (14.2, not
    14.199999809265137), for the attributes of a Dataset."""
    return float(str(np.float32(value)))


def _with_units(name: str) -> dict:
    long_name, units = _ROW_UNITS[name]
    return {"long_name": long_name, "units": units}


def _figures(d) -> PathFigures:
    def sun(s):
        return EndSun(s["valid"], s["sunrise_minute_utc"], s["sunset_minute_utc"], s["grayline_half_width_min"])

    return PathFigures(
        transmitter=Place(*d["transmitter"]),
        receiver=Place(*d["receiver"]),
        date=datetime.date(*d["date"]),
        direction=PathDirection.LONG if d["long_path"] else PathDirection.SHORT,
        solar=SolarActivity(d["sunspot_number"], d["flux_sfu"]),
        distance_km=d["distance_km"],
        central_angle_deg=d["central_angle_deg"],
        tx_bearing_deg=d["tx_bearing_deg"],
        rx_bearing_deg=d["rx_bearing_deg"],
        min_f_hops=d["min_f_hops"],
        min_hop_elevation_deg=d["min_hop_elevation_deg"],
        highest_order_elevation_deg=d["highest_order_elevation_deg"],
        transmitter_sun=sun(d["transmitter_sun"]),
        receiver_sun=sun(d["receiver_sun"]),
        grayline_openings=tuple(tuple(w) for w in d["grayline_openings"]),
    )


def set_up_path(transmitter, receiver, date=None, *, ssn: Optional[float] = None, flux: Optional[float] = None,
                long_path: bool = False) -> Path:
    """Sets up the path from ``transmitter`` to ``receiver``.

    Places are locators (``"JO01"``, ``"FN31pr"``), texts as the command line takes them (``"51.5N,0.1W,London"``,
    or signed degrees north and WEST positive: ``"51.5,0.1"``), ``(latitude, longitude)`` tuples in degrees north
    and WEST positive (east negative), or ``Place`` values. ``date`` is ``"YYYY-MM-DD"`` or a ``datetime.date``
    (default: today, UTC). The solar activity is the sunspot number ``ssn`` or the 10.7 cm flux ``flux`` (one of
    them; default the flux ``DEFAULT_FLUX_SFU``). ``long_path`` takes the long way round. Raises ``InvalidInput`` for what the
    models cannot use, such as a latitude beyond 90 degrees or two ends at the same place.
    """
    tx = place(transmitter, field="transmitter")
    rx = place(receiver, field="receiver")
    when = _date(date)
    ssn, flux = _solar(ssn, flux)
    handle = _library(_hopwise.set_up_path, (tx.name, tx.latitude_deg, tx.longitude_deg),
                      (rx.name, rx.latitude_deg, rx.longitude_deg), (when.year, when.month, when.day), bool(long_path),
                      ssn, flux)
    return Path(handle, _figures(handle.figures()))


# ---------------------------------------------------------------------------------------------------------------
# Coverage maps

_REACH_ATTRS = {
    "long_name": "reach of the cell",
    "flag_values": np.array([int(r) for r in Reach], dtype=np.int8),
    "flag_meanings": "closed open skip",
}

# The Datasets' variables of a map's cells: name -> (long name, units); all 0 where the cell is not open.
MAP_QUANTITIES = {
    "days_percent": ("percentage of days on which the best mode is open", "percent"),
    "days": ("days of a 30-day month on which the best mode is open", "day"),
    "signal_db": ("signal of the best mode, dB over 0.5 microvolt", "dB"),
    "elevation_deg": ("elevation angle of the best mode", "degree"),
    "quality_index": ("quality index of the best mode", "1"),
}


def map_grid(step: float) -> Tuple[np.ndarray, np.ndarray]:
    """The cell centres of a world grid of ``step`` degrees: latitudes (degrees north, rising from the south) and
    longitudes (degrees EAST, from 180 degrees west), as the Datasets of coverage maps have them."""
    latitudes, longitudes = _library(_hopwise.map_grid, _number(step, "step"))
    return np.flip(latitudes).copy(), longitudes


def map_coords(step: float, hours: Sequence[int]) -> dict:
    """The coordinates hour, lat and lon of a coverage map's Dataset (CF attributes included)."""
    latitudes, longitudes = map_grid(step)
    return {
        "hour": ("hour", np.asarray(hours, dtype=np.int32), _HOUR_COORD),
        "lat": ("lat", latitudes,
                {"standard_name": "latitude", "long_name": "latitude of the cell centre", "units": "degrees_north"}),
        "lon": ("lon", longitudes,
                {"standard_name": "longitude", "long_name": "longitude of the cell centre (east positive)",
                 "units": "degrees_east"}),
    }


LONGITUDES_NOTE = ("lon is degrees east (east positive), as CF has it; the program's own longitudes, as in Place and "
                   "on its command line, are degrees west positive")


def map_variable_attrs() -> dict:
    """The attributes of a coverage map's variables, by name."""
    attrs = {name: {"long_name": long_name, "units": units} for name, (long_name, units) in MAP_QUANTITIES.items()}
    attrs["reach"] = dict(_REACH_ATTRS)
    attrs["mode"] = {"long_name": "best mode (empty where the cell is not open)"}
    attrs["distance_km"] = {"long_name": "distance of the path from the transmitter", "units": "km"}
    attrs["bearing_deg"] = {"long_name": "bearing at the transmitter, clockwise from north", "units": "degree"}
    return attrs


def coverage_map(transmitter, freq: Optional[float] = None, *, band=None, hours=None, step: float = DEFAULT_GRID_STEP_DEG,
                 date=None,
                 ssn: Optional[float] = None, flux: Optional[float] = None, long_path: bool = False,
                 station: Optional[Station] = None, max_angle_deg: float = 0.0,
                 threads: int = THREADS_FROM_WORK) -> xr.Dataset:
    """The coverage map from ``transmitter``: the best ray-tracing mode at the centre of every cell of a world grid
    of ``step`` degrees (a step that divides 180, at least 0.25) at ``freq`` MHz (or ``band="20m"``) for each
    whole UTC hour of ``hours`` (default all 24), exactly as ``hopwise map`` gives it.

    The transmitter, date and solar figures are taken as by ``set_up_path`` (places in degrees WEST positive). The
    result is an xarray Dataset over ``hour`` x ``lat`` x ``lon`` following the CF conventions: ``lat`` in
    ``degrees_north`` from the south, ``lon`` in ``degrees_east`` (east positive, unlike the program's own
    west-positive longitudes) from 180 degrees west; one variable per quantity (``days_percent``, ``days``,
    ``signal_db``, ``elevation_deg``, ``quality_index``, all 0 where the cell is not open), ``reach`` (``Reach``:
    closed, open, skip), ``mode`` ("" where not open), and per cell ``distance_km`` and ``bearing_deg`` of the path
    from the transmitter. Computed on ``threads`` threads (default as the work is worth); the cells do not depend
    on the count.
    """
    tx = place(transmitter, field="transmitter")
    frequency, band_name = _frequency(freq, band)
    chosen = _station(station, frequency)
    hour_list = _hours(hours)
    if len(hour_list) > MOST_MAP_HOURS:
        raise _refusal("hours", f"a map covers 1 to {MOST_MAP_HOURS} hours")
    map_grid(step)
    when = _date(date)
    ssn, flux = _solar(ssn, flux)
    d = _library(_hopwise.coverage_map, (tx.name, tx.latitude_deg, tx.longitude_deg),
                 (when.year, when.month, when.day), bool(long_path), ssn, flux, chosen._tuple(), band_name,
                 _number(max_angle_deg, "max_angle_deg"), hour_list, _number(step, "step"), _threads(threads))
    return _map_dataset(d, tx, when, bool(long_path), chosen, band_name, _number(step, "step"),
                        _number(max_angle_deg, "max_angle_deg"))


def _map_dataset(d, tx: Place, when: datetime.date, long_path: bool, station: Station, band_name: str,
                 step: float, max_angle_deg: float) -> xr.Dataset:
    # The library's rows run from the north; the Dataset's latitudes rise from the south.
    def north_up(values):
        return np.ascontiguousarray(np.flip(values, axis=-2))

    cells = ("hour", "lat", "lon")
    attrs = map_variable_attrs()
    data = {name: (cells, north_up(d[name]), attrs[name]) for name in (*MAP_QUANTITIES, "reach")}
    data["mode"] = (cells, north_up(np.array(d["mode"], dtype=str).reshape(d["reach"].shape)), attrs["mode"])
    for name in ("distance_km", "bearing_deg"):
        data[name] = (("lat", "lon"), north_up(d[name]), attrs[name])
    sunspot_number, flux_sfu = d["solar"]
    return xr.Dataset(
        data,
        coords=map_coords(step, d["hours_utc"]),
        attrs={
            "Conventions": "CF-1.8",
            "title": f"HF coverage from {tx.name} at {station.frequency_mhz:g} MHz",
            "transmitter": tx.name,
            "transmitter_latitude_deg": _f32(tx.latitude_deg),
            "transmitter_longitude_east_deg": _f32(tx.longitude_east_deg),
            "transmitter_locator": _hopwise.locator_of(tx.latitude_deg, tx.longitude_deg, 6),
            "date": when.isoformat(),
            "path": "long" if long_path else "short",
            "sunspot_number": _f32(sunspot_number),
            "flux_sfu": _f32(flux_sfu),
            "frequency_mhz": _f32(station.frequency_mhz),
            "band": band_name,
            "grid_step_deg": float(step),
            "max_angle_deg": float(max_angle_deg),
            "longitudes": LONGITUDES_NOTE,
        },
    )
