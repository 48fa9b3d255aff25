"""The example script runs as its documentation says, on a virtual board."""

import os
import pathlib
import subprocess
import sys

import kavrel

EXAMPLE = pathlib.Path(__file__).parent.parent / "examples" / "capture_and_analyze.py"


def test_example_captures_analyzes_saves_and_plays(tmp_path):
    # The package this test imported, whatever the working folder.
    env = dict(os.environ, PYTHONPATH=str(pathlib.Path(kavrel.__file__).parent.parent))
    result = subprocess.run([sys.executable, str(EXAMPLE)], cwd=tmp_path, capture_output=True, text=True, env=env,
                            check=True)
    assert "ch0:  10.000 MHz" in result.stdout and "ch1:  30.000 MHz" in result.stdout
    assert {p.name for p in tmp_path.iterdir()} == {"capture.sigmf-meta", "capture.sigmf-data"}
