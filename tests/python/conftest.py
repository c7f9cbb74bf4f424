import os
import subprocess
import sys
import textwrap

import pytest

import zelmar


def _run_python(code, timeout=60):
    """Runs code in a fresh interpreter that imports this zelmar, with warnings
    as errors, and returns its standard output; the run must succeed."""
    module_dir = os.path.dirname(os.path.abspath(zelmar.__file__))
    path = os.pathsep.join(p for p in (module_dir, os.environ.get("PYTHONPATH")) if p)
    result = subprocess.run(
        [sys.executable, "-X", "faulthandler", "-W", "error", "-c", textwrap.dedent(code)],
        capture_output=True,
        encoding="utf-8",
        timeout=timeout,
        env=dict(os.environ, PYTHONPATH=path, PYTHONIOENCODING="utf-8", PYTHONUTF8="1"),
    )
    assert result.returncode == 0, result.stderr
    return result.stdout


@pytest.fixture
def run_python():
    """For cases that could crash or hang the interpreter, or that change its
    module table: each runs in its own process."""
    return _run_python
