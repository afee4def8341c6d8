"""The atlas on a local Dask cluster: its cells are the coverage maps of the library and of `hopwise map`, a worker
killed in the middle of a job changes nothing in the store, and an interrupted job finishes when run again."""

import os
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest
import xarray as xr

distributed = pytest.importorskip("distributed")
pytest.importorskip("zarr")

import hopwise  # noqa: E402
from hopwise import atlas  # noqa: E402

# Tasks of about a second each on one thread: long enough for a worker to die in the middle of one.
KILL_JOB = ["--tx", "JO01", "--tx", "FN31pr,Boston", "--tx", "35.7N,139.7E,Tokyo", "--hours", "0,6,12,18",
            "--months", "6,12", "--year", "2026", "--ssn", "80,120", "--step", "5"]


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as c:
            yield c


def job_of(words):
    return atlas.job_of(atlas.parser().parse_args([*words, "--output", "unused"]))


def stored(path):
    return xr.open_zarr(path).load()


def test_atlas_cells_equal_the_coverage_maps(client, tmp_path, run_json):
    job = job_of(["--tx", "IO91wm,London", "--tx", "QF56", "--band", "20m,40m", "--hours", "18,3", "--months", "12,1",
                "--year", "2026", "--flux", "90", "--step", "10", "--long"])
    report = atlas.run(job, str(tmp_path / "a.zarr"), client, progress=False)
    assert (report.tasks, report.computed, report.cell_hours) == (4, 4, 4 * 2 * 2 * 18 * 36)
    ds = stored(tmp_path / "a.zarr")
    assert ds.done.values.all()
    assert ds.days_percent.dims == atlas.CELL_DIMS
    assert list(ds.tx.values) == ["London", "QF56"] and list(ds.band.values) == ["20M", "40M"]
    assert ds.lon.attrs["units"] == "degrees_east" and float(ds.tx_lon.sel(tx="London")) == pytest.approx(-0.125)
    one = hopwise.coverage_map("IO91wm,London", band="40m", hours=[18, 3], step=10, date="2026-01-15", flux=90,
                               long_path=True)
    cell = ds.sel(tx="London", month=1, band="40M")
    for name in atlas.CELL_VARIABLES:
        np.testing.assert_array_equal(cell[name].values, one[name].values.astype(cell[name].dtype), err_msg=name)
    np.testing.assert_array_equal(ds.distance_km.sel(tx="London").values, one.distance_km.values)

    answer = run_json("map", "--tx", "QF56", "--band", "20m", "--from", "3", "--to", "3", "--step", "10", "--date",
                      "2026-12-15", "--flux", "90", "--long")
    cells = ds.sel(tx="QF56", month=12, band="20M", hour=3)
    reach = {"open": hopwise.Reach.OPEN, "closed": hopwise.Reach.CLOSED, "skip": hopwise.Reach.SKIP}
    for shown in answer["hours"][0]["cells"]:
        c = cells.sel(lat=shown["latitudeDeg"], lon=-shown["longitudeDeg"])
        assert int(c.reach) == reach[shown["reach"]]
        if shown["reach"] == "open":
            assert (str(c.mode.values), int(c.days_percent), np.float32(c.days)) == (
                shown["mode"], shown["daysPercent"], np.float32(shown["days"]))


def test_a_worker_killed_in_the_middle_of_a_job_changes_nothing(client, tmp_path):
    job = job_of(KILL_JOB)
    reference = tmp_path / "reference.zarr"
    atlas.run(job, str(reference), client, progress=False)

    interrupted = tmp_path / "killed.zarr"
    killed = {}

    def kill_a_busy_worker():
        # Once the first task is in the store, the other workers are in the middle of theirs.
        while not os.path.exists(interrupted / "done") or not atlas.done_tasks(str(interrupted)).any():
            time.sleep(0.01)
        busy = [address for address, keys in client.processing().items() if keys]
        pids = client.run(os.getpid, workers=busy[:1])
        killed["done"] = int(atlas.done_tasks(str(interrupted)).sum())
        killed["pid"] = pids[busy[0]]
        os.kill(killed["pid"], signal.SIGKILL)

    killer = threading.Thread(target=kill_a_busy_worker, daemon=True)
    killer.start()
    report = atlas.run(job, str(interrupted), client, progress=False)
    killer.join(timeout=60)
    assert "pid" in killed and killed["done"] < len(job.tasks()), killed
    assert report.computed == len(job.tasks())
    xr.testing.assert_identical(stored(interrupted), stored(reference))
    client.wait_for_workers(3, timeout=60)


def test_an_interrupted_job_resumes_where_it_stopped(client, tmp_path):
    words = ["--tx", "JO01", "--tx", "FN31", "--tx", "PM95", "--tx", "GG66", "--band", "80m,40m,20m,10m", "--hours",
             "0-7", "--months", "3,9", "--year", "2026", "--ssn", "100", "--step", "5"]
    output = tmp_path / "resumed.zarr"
    command = [sys.executable, "-m", "hopwise.atlas", *words, "--workers", "2", "--no-progress", "--output",
               str(output)]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and process.poll() is None:
            if os.path.exists(output / "done") and atlas.done_tasks(str(output)).any():
                break
            time.sleep(0.01)
        process.send_signal(signal.SIGINT)
        _, err = process.communicate(timeout=120)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert process.returncode == 130, err
    assert "run the same command again" in err
    held = int(atlas.done_tasks(str(output)).sum())
    assert 0 < held < 8

    again = subprocess.run(command, capture_output=True, text=True, timeout=300, check=False)
    assert again.returncode == 0, again.stderr
    assert f"{held} of 8 tasks already in" in again.stdout
    assert f"{8 - held} tasks computed" in again.stdout

    reference = tmp_path / "reference.zarr"
    atlas.run(job_of(words), str(reference), client, progress=False)
    xr.testing.assert_identical(stored(output), stored(reference))


def test_refusals_name_the_option(tmp_path):
    store = tmp_path / "a.zarr"
    cases = [
        (["--tx", "JO0", "--output", str(store)], "tx"),
        (["--tx", "JO01", "--band", "21m", "--output", str(store)], "band"),
        (["--tx", "JO01", "--hours", "18,25", "--output", str(store)], "hours"),
        (["--tx", "JO01", "--months", "2", "--day", "30", "--output", str(store)], "day"),
        (["--tx", "JO01", "--months", "1,2", "--ssn", "80,90,100", "--output", str(store)], "ssn"),
        (["--tx", "JO01", "--step", "7", "--output", str(store)], "step"),
        (["--output", str(store)], "tx"),
    ]
    for words, field in cases:
        with pytest.raises(hopwise.InvalidInput) as caught:
            atlas.job_of(atlas.parser().parse_args(words))
        assert caught.value.field == field, words
    assert not store.exists()
    # Another atlas, or anything else, at the output is never overwritten.
    (tmp_path / "other").mkdir()
    (tmp_path / "other" / "notes.txt").write_text("mine")
    job = job_of(["--tx", "JO01", "--band", "20m", "--hours", "12", "--months", "6", "--step", "30"])
    with pytest.raises(hopwise.InvalidInput) as caught:
        atlas.run(job, str(tmp_path / "other"), client=None, progress=False)
    assert caught.value.field == "output"
    assert (tmp_path / "other" / "notes.txt").read_text() == "mine"
