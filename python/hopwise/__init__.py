"""HOPWISE for Python: HF sky-wave propagation predictions between places on the Earth.

Set up a path once, then ask it for what you need::

    import hopwise
    path = hopwise.set_up_path("JO01", "FN31", "2026-12-25", ssn=80)
    path.hourly_muf()            # xarray Dataset over the hour: muf_mhz, luf_mhz
    path.predict(14.2).rows      # the results table's rows
    path.band_chart()            # xarray Dataset over band x hour
    ds = hopwise.coverage_map("JO01", band="20m", hours=[18], step=10, date="2026-12-25", ssn=80)
    ds.days_percent.sel(hour=18).plot()

Longitudes: the program, its command line and the value types of this package (``Place``, ``(lat, lon)``
tuples, place texts such as ``"51.5,0.1"``) take longitudes in degrees WEST positive (east negative). The xarray
Datasets follow the CF conventions that plotting and GIS tools expect instead: their ``lon`` coordinate is in
``degrees_east`` (east positive). Latitudes are north positive everywhere.

Every computation runs with the interpreter's lock released; a ``Path`` is immutable and may be shared between
threads. Inputs the models cannot use raise ``InvalidInput`` (a ``ValueError``) naming the field and the reason.
"""

from ._errors import InvalidInput
from ._api import (
    AMATEUR_BANDS,
    DEFAULT_FLUX_SFU,
    DEFAULT_GRID_STEP_DEG,
    THREADS_FROM_WORK,
    Antenna,
    Band,
    EndSun,
    Method,
    Modes,
    Path,
    PathDirection,
    PathFigures,
    Place,
    Polarisation,
    Prediction,
    PredictionOutcome,
    PredictionRow,
    Reach,
    SolarActivity,
    Station,
    coverage_map,
    locator_of,
    place,
    set_up_path,
)

__all__ = [
    "AMATEUR_BANDS",
    "DEFAULT_FLUX_SFU",
    "DEFAULT_GRID_STEP_DEG",
    "THREADS_FROM_WORK",
    "Antenna",
    "Band",
    "EndSun",
    "InvalidInput",
    "Method",
    "Modes",
    "Path",
    "PathDirection",
    "PathFigures",
    "Place",
    "Polarisation",
    "Prediction",
    "PredictionOutcome",
    "PredictionRow",
    "Reach",
    "SolarActivity",
    "Station",
    "coverage_map",
    "locator_of",
    "place",
    "set_up_path",
]
