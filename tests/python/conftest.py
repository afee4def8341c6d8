"""What the Python tests share: the hopwise program beside the package, run as a user runs it."""

import json
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def program():
    """The hopwise program of the same build (HOPWISE_BINARY), for the answers the package must equal."""
    binary = os.environ.get("HOPWISE_BINARY")
    if not binary or not os.path.exists(binary):
        pytest.skip("HOPWISE_BINARY does not name the hopwise program")
    return binary


@pytest.fixture(scope="session")
def run_json(program, tmp_path_factory):
    """`hopwise <words> --format json` in an empty folder with no station file, as a dict."""
    folder = tmp_path_factory.mktemp("program")
    env = {k: v for k, v in os.environ.items() if not k.startswith("HOPWISE_")}
    env["XDG_CONFIG_HOME"] = str(folder)
    env["HOME"] = str(folder)

    def run(*words):
        done = subprocess.run([program, *words, "--format", "json"], cwd=folder, env=env, capture_output=True,
                              text=True, timeout=120, check=False)
        assert done.returncode == 0, done.stderr
        return json.loads(done.stdout)

    return run
