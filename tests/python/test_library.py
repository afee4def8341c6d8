"""The Python package against the command line: the same inputs give the same figures, refusals name their input,
arrays have the shapes and dimensions plotting needs, and the thread count changes nothing."""

import datetime
import math
import pickle
import threading

import numpy as np
import pytest
import xarray as xr

import hopwise

DATE = "2026-12-25"
TX, RX = "JO01", "FN31"


def f32(value):
    return np.float32(value)


@pytest.fixture(scope="module")
def path():
    return hopwise.set_up_path(TX, RX, DATE, ssn=80)


# ---------------------------------------------------------------------------------------------------------------
# The same figures as the command line's JSON


def test_path_and_hourly_muf_equal_the_command_line(path, run_json):
    answer = run_json("muf", "--tx", TX, "--rx", RX, "--date", DATE, "--ssn", "80")
    f = path.figures
    shown = answer["inputs"]["transmitter"]
    assert (f.transmitter.name, f32(f.transmitter.latitude_deg), f32(f.transmitter.longitude_deg)) == (
        "JO01", f32(shown["latitudeDeg"]), f32(shown["longitudeDeg"]))
    assert f32(f.solar.flux_sfu) == f32(answer["inputs"]["fluxSfu"])
    for name, key in (("distance_km", "distanceKm"), ("tx_bearing_deg", "txBearingDeg"),
                      ("rx_bearing_deg", "rxBearingDeg"), ("min_f_hops", "minFHops"),
                      ("min_hop_elevation_deg", "minHopElevationDeg")):
        assert f32(getattr(f, name)) == f32(answer["path"][key]), name
    for end, sun in (("transmitter", f.transmitter_sun), ("receiver", f.receiver_sun)):
        assert (sun.sunrise_minute_utc, sun.sunset_minute_utc, sun.grayline_half_width_min) == (
            answer["sun"][end]["sunriseMinuteUtc"], answer["sun"][end]["sunsetMinuteUtc"],
            answer["sun"][end]["graylineHalfWidthMin"])
    ds = path.hourly_muf()
    assert [r["hourUtc"] for r in answer["rows"]] == list(ds.hour.values)
    np.testing.assert_array_equal(ds.muf_mhz.values, np.array([r["mufMhz"] for r in answer["rows"]], np.float32))
    np.testing.assert_array_equal(ds.luf_mhz.values, np.array([r["lufMhz"] for r in answer["rows"]], np.float32))


def test_hop_mufs_equal_the_command_line(path, run_json):
    for time_utc, hops in ((12, None), (3.5, 4)):
        words = ["hops", "--tx", TX, "--rx", RX, "--date", DATE, "--ssn", "80", "--time", str(time_utc)]
        answer = run_json(*words, *(["--hops", str(hops)] if hops else []))
        ds = path.hop_mufs(time_utc, hops)
        assert ds.attrs["hop_count"] == answer["hopCount"]
        assert f32(ds.attrs["elevation_deg"]) == f32(answer["elevationDeg"])
        for name, key in (("distance_km", "distanceKm"), ("f2_muf_mhz", "f2MufMhz"), ("f2_height_km", "f2HeightKm"),
                          ("e_muf_mhz", "eMufMhz")):
            np.testing.assert_array_equal(ds[name].values, np.array([r[key] for r in answer["rows"]], np.float32))


def assert_row_equals_json(row, shown, what):
    """A row of the package against the command line's, which rounds elevation and signal as its table does."""
    if shown["mode"] is None:
        assert not row.shows_values, what
        return
    assert row.shows_values, what
    assert row.mode == shown["mode"], what
    assert row.days_percent == shown["daysPercent"], what
    assert f32(row.days) == f32(shown["days"]), what
    assert abs(row.elevation_deg - shown["elevationDeg"]) <= 0.5, what
    assert abs(row.signal_db - shown["signalDb"]) <= 0.5, what
    assert row.quality_stars == shown["qualityStars"], what


@pytest.mark.parametrize("setup, options, call", [
    ((TX, RX, DATE, {"ssn": 80}), ["--freq", "14.2"], {"freq": 14.2}),
    ((TX, RX, DATE, {"ssn": 80}), ["--band", "40m", "--from", "20", "--to", "6", "--all-modes"],
     {"band": "40m", "start_utc": 20, "end_utc": 6, "modes": hopwise.Modes.ALL}),
    (("IO91wm,London", "35.7N,139.7E,Tokyo", "2025-06-21", {"flux": 150, "long_path": True}),
     ["--freq", "10.1", "--method", "zone", "--long"], {"freq": 10.1, "method": "zone"}),
])
def test_predictions_equal_the_command_line(setup, options, call, run_json):
    tx, rx, date, solar = setup
    words = ["predict", "--tx", tx, "--rx", rx, "--date", date]
    words += ["--ssn", str(solar["ssn"])] if "ssn" in solar else ["--flux", str(solar["flux"])]
    answer = run_json(*words, *options)
    prediction = hopwise.set_up_path(tx, rx, date, **solar).predict(**call)
    assert prediction.outcome is hopwise.PredictionOutcome.COMPUTED
    assert len(prediction.rows) == len(answer["rows"])
    for row, shown in zip(prediction.rows, answer["rows"]):
        assert f32(row.time_utc) == f32(shown["timeUtc"])
        assert_row_equals_json(row, shown, f"{options} at {row.time_utc}")


def test_what_is_not_given_is_the_command_lines_default(run_json):
    # The package takes its defaults from the library instead of repeating them: no solar figure, no window.
    answer = run_json("predict", "--tx", TX, "--rx", RX, "--date", DATE, "--band", "20m")
    path = hopwise.set_up_path(TX, RX, DATE)
    assert f32(path.figures.solar.flux_sfu) == f32(answer["inputs"]["fluxSfu"]) == f32(hopwise.DEFAULT_FLUX_SFU)
    prediction = path.predict(band="20m")
    assert [f32(r.time_utc) for r in prediction.rows] == [f32(r["timeUtc"]) for r in answer["rows"]]


def test_band_chart_equals_the_command_line(path, run_json):
    answer = run_json("bands", "--tx", TX, "--rx", RX, "--date", DATE, "--ssn", "80", "--from", "22", "--to", "3")
    ds = path.band_chart(hours=hopwise_hours(22, 3))
    assert list(ds.hour.values) == [h["hourUtc"] for h in answer["hours"]]
    np.testing.assert_array_equal(ds.muf_mhz.values, np.array([h["mufMhz"] for h in answer["hours"]], np.float32))
    assert list(ds.grayline.values) == [h["grayline"] for h in answer["hours"]]
    assert list(ds.band.values) == [b["band"] for b in answer["bands"]]
    for b, band in enumerate(answer["bands"]):
        for h, shown in enumerate(band["cells"]):
            cell = ds.isel(band=b, hour=h)
            if shown["mode"] is None:
                assert not cell.open and cell.days_percent == 0 and cell.mode == ""
                continue
            assert (bool(cell.open), str(cell.mode.values), int(cell.days_percent)) == (
                True, shown["mode"], shown["daysPercent"]), (band["band"], shown["hourUtc"])
            assert abs(float(cell.signal_db) - shown["signalDb"]) <= 0.5


def hopwise_hours(start, end):
    return [h % 24 for h in range(start, end + 24 + 1 if end < start else end + 1)]


@pytest.mark.parametrize("options, call", [
    (["--band", "20m", "--from", "18", "--to", "19"], {"band": "20m", "hours": [18, 19]}),
    (["--freq", "7.05", "--hour", "3", "--long", "--flux", "90"], {"freq": 7.05, "hours": [3], "long_path": True,
                                                                   "flux": 90}),
])
def test_coverage_map_equals_the_command_line(options, call, run_json):
    solar = [] if "flux" in call else ["--ssn", "80"]
    answer = run_json("map", "--tx", "51.5N,0.1W,London", "--step", "10", "--date", DATE, *solar, *options)
    ds = hopwise.coverage_map((51.5, 0.1, "London"), step=10, date=DATE, **({} if "flux" in call else {"ssn": 80}),
                              **call)
    reach = {"open": hopwise.Reach.OPEN, "closed": hopwise.Reach.CLOSED, "skip": hopwise.Reach.SKIP}
    assert [h["hourUtc"] for h in answer["hours"]] == list(ds.hour.values)
    for hour in answer["hours"]:
        for shown in hour["cells"]:
            # The command line's longitudes are west positive; the Dataset's east positive.
            cell = ds.sel(hour=hour["hourUtc"], lat=shown["latitudeDeg"], lon=-shown["longitudeDeg"])
            where = (hour["hourUtc"], shown["latitudeDeg"], shown["longitudeDeg"])
            assert int(cell.reach) == reach[shown["reach"]], where
            assert f32(cell.distance_km) == f32(shown["distanceKm"]), where
            if shown["reach"] != "open":
                assert int(cell.days_percent) == 0 and str(cell.mode.values) == "", where
                continue
            assert (str(cell.mode.values), int(cell.days_percent), int(cell.quality_index)) == (
                shown["mode"], shown["daysPercent"], shown["qualityIndex"]), where
            assert f32(cell.days) == f32(shown["days"]), where
            assert abs(float(cell.signal_db) - shown["signalDb"]) <= 0.5, where
            assert abs(float(cell.elevation_deg) - shown["elevationDeg"]) <= 0.5, where


# ---------------------------------------------------------------------------------------------------------------
# Inputs in every form, and refusals


def test_a_place_and_a_date_in_every_form_set_up_the_same_path():
    reference = hopwise.set_up_path("51.5N,0.1W,A", "35.7N,139.7E,B", "2026-03-05", ssn=50).figures
    for tx, rx, date in (((51.5, 0.1, "A"), (35.7, -139.7, "B"), datetime.date(2026, 3, 5)),
                         ("51.5,0.1,A", "35.7,-139.7,B", datetime.datetime(2026, 3, 5, 23, 59)),
                         (hopwise.Place("A", 51.5, 0.1), hopwise.Place("B", 35.7, -139.7), "2026-3-5")):
        assert hopwise.set_up_path(tx, rx, date, ssn=50).figures == reference
    # A locator is the centre of its square, named by itself; Place.longitude_east_deg turns the convention round.
    tx = hopwise.set_up_path("jo01", RX, DATE).figures.transmitter
    assert (tx.name, tx.latitude_deg, tx.longitude_deg, tx.longitude_east_deg) == ("JO01", 51.5, -1.0, 1.0)
    assert hopwise.locator_of((51.5, 0.1)) == "IO91wm"
    assert hopwise.SolarActivity.from_sunspot_number(80) == path_solar(80)


def path_solar(ssn):
    return hopwise.set_up_path(TX, RX, DATE, ssn=ssn).figures.solar


@pytest.mark.parametrize("call, field", [
    (lambda: hopwise.set_up_path("JO0", RX, DATE), "transmitter"),
    (lambda: hopwise.set_up_path(TX, (float("nan"), 0), DATE), "receiver"),
    (lambda: hopwise.set_up_path(TX, "91N,0W", DATE), "receiver"),
    (lambda: hopwise.set_up_path(TX, 42, DATE), "receiver"),
    (lambda: hopwise.set_up_path(TX, RX, "2026-02-30"), "date"),
    (lambda: hopwise.set_up_path(TX, RX, "1949-12-31"), "date"),
    (lambda: hopwise.set_up_path(TX, RX, DATE, ssn=1001), "ssn"),
    (lambda: hopwise.set_up_path(TX, RX, DATE, ssn=80, flux=100), "ssn"),
    (lambda: hopwise.set_up_path(TX, RX, DATE, flux=float("inf")), "flux"),
    (lambda: hopwise.set_up_path(TX, TX, DATE), "receiver"),
    (lambda: hopwise.set_up_path((95, 0), RX, DATE), "transmitter"),
    (lambda: hopwise.set_up_path(TX, RX, DATE).hop_mufs(25), "time_utc"),
    (lambda: hopwise.set_up_path(TX, RX, DATE).predict(0), "freq"),
    (lambda: hopwise.set_up_path(TX, RX, DATE).predict(band="21m"), "band"),
    (lambda: hopwise.set_up_path(TX, RX, DATE).predict(14.2, method="sideways"), "method"),
    (lambda: hopwise.set_up_path(TX, RX, DATE).predict(14.2, step_hours=0), "step_hours"),
    (lambda: hopwise.set_up_path(TX, RX, DATE).predict(14.2, station=hopwise.Station(1, power_kw=0)), "station"),
    (lambda: hopwise.set_up_path(TX, RX, DATE).band_chart(hours=[24]), "hours"),
    (lambda: hopwise.set_up_path(TX, RX, DATE).band_chart(threads=-1), "threads"),
    (lambda: hopwise.coverage_map(TX, 14.2, band="20m"), "freq"),
    (lambda: hopwise.coverage_map(TX, band="20m", hours=[], step=10), "hours"),
    (lambda: hopwise.coverage_map(TX, band="20m", hours=[1.5], step=10), "hours"),
    (lambda: hopwise.coverage_map(TX, band="20m", hours=[1], step=7), "step"),
    (lambda: hopwise.coverage_map(TX, band="20m", hours=[1], step=10, max_angle_deg=float("nan")), "max_angle_deg"),
])
def test_refusals_are_value_errors_that_name_their_input(call, field):
    with pytest.raises(hopwise.InvalidInput) as caught:
        call()
    error = caught.value
    assert isinstance(error, ValueError)
    assert error.field == field
    assert str(error) == f"{field}: {error.reason}"
    # Refusals travel whole from a Dask worker to the client.
    again = pickle.loads(pickle.dumps(error))
    assert (type(again), str(again), again.field, again.reason) == (type(error), str(error), error.field,
                                                                    error.reason)


def test_a_zone_prediction_on_a_short_path_is_an_outcome_not_an_error(path):
    prediction = path.predict(14.2, method=hopwise.Method.ZONE)
    assert prediction.outcome is hopwise.PredictionOutcome.ZONE_PATH_TOO_SHORT
    assert prediction.rows == ()
    assert prediction.to_dataset().sizes["row"] == 0


# ---------------------------------------------------------------------------------------------------------------
# Shapes, dimensions and units


def all_finite(ds):
    return all(np.isfinite(ds[name].values).all() for name in ds.variables
               if np.issubdtype(ds[name].dtype, np.floating))


def test_datasets_have_named_dimensions_units_and_no_missing_numbers(path):
    ds = hopwise.coverage_map("JO01", band="20m", hours=[18, 6], step=10, date=DATE, ssn=80)
    assert dict(ds.sizes) == {"hour": 2, "lat": 18, "lon": 36}
    assert ds.days_percent.dims == ("hour", "lat", "lon") and ds.distance_km.dims == ("lat", "lon")
    assert list(ds.hour.values) == [18, 6]
    assert ds.lat.attrs["units"] == "degrees_north" and ds.lon.attrs["units"] == "degrees_east"
    assert (ds.lat.values[0], ds.lat.values[-1], ds.lon.values[0], ds.lon.values[-1]) == (-85, 85, -175, 175)
    for name in hopwise._api.MAP_QUANTITIES:
        assert {"units", "long_name"} <= set(ds[name].attrs), name
    # JO01 is 1 degree east: its own cell (lon 5 E, lat 55 N) has no path and is no farther than the grid's half
    # diagonal; a cell on the far side of the Earth is about half the Earth's circumference away.
    assert float(ds.distance_km.sel(lat=55, lon=5)) < 800
    assert float(ds.distance_km.sel(lat=-55, lon=-175)) > 17000
    assert all_finite(ds)
    assert ds.days_percent.sel(hour=18).shape == (18, 36)
    # A cell that is not open has no values.
    closed = ds.reach.values != hopwise.Reach.OPEN
    assert (ds.days_percent.values[closed] == 0).all() and (ds.mode.values[closed] == "").all()

    chart = path.band_chart(hours=[0, 12])
    assert dict(chart.sizes) == {"band": 10, "hour": 2} and chart.days_percent.dims == ("band", "hour")
    assert chart.muf_mhz.dims == ("hour",) and chart.muf_mhz.attrs["units"] == "MHz"
    assert float(chart.frequency_mhz.sel(band="20M")) == pytest.approx(14.2)
    assert all_finite(chart)
    rows = path.predict(14.2, start_utc=0, end_utc=6, step_hours=2).to_dataset()
    assert rows.sizes["row"] == 4 and rows.signal_db.attrs["units"] == "dB"
    assert all_finite(path.hourly_muf()) and all_finite(path.hop_mufs(12))


def test_results_do_not_depend_on_the_thread_count(path):
    maps = [hopwise.coverage_map("FN31pr", freq=10.1, hours=[0, 12], step=10, date=DATE, ssn=80, threads=n)
            for n in (1, 4, hopwise.THREADS_FROM_WORK)]
    for other in maps[1:]:
        xr.testing.assert_identical(maps[0], other)
    charts = [path.band_chart(threads=n) for n in (1, 3)]
    xr.testing.assert_identical(*charts)


def test_the_interpreter_runs_on_while_a_map_is_computed():
    # The map takes the better part of a second on one thread. With the interpreter's lock held while it is
    # computed, this thread would count only in the few milliseconds of Python around the computation (some
    # ten thousand); with the lock released it counts all the while (millions).
    done = threading.Event()
    result = {}

    def compute():
        result["map"] = hopwise.coverage_map(TX, band="20m", hours=list(range(6)), step=2, date=DATE, threads=1)
        done.set()

    worker = threading.Thread(target=compute)
    worker.start()
    counted = 0
    while not done.is_set():
        counted += 1
    worker.join()
    assert "map" in result
    assert counted > 500_000
    assert math.isfinite(float(result["map"].days.sum()))
