"""Runs tools/plxwrite as a black box: a description in, container bytes out."""

import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


def write(description):
    """The container plxwrite writes for `description` (text)."""
    with tempfile.TemporaryDirectory() as tmp:
        desc = os.path.join(tmp, "d.plxd")
        out = os.path.join(tmp, "d.plx")
        with open(desc, "w", encoding="latin-1") as fh:
            fh.write(description)
        env = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "tools"), PYTHONDONTWRITEBYTECODE="1")
        run = subprocess.run([sys.executable, "-m", "plxwrite", desc, "-o", out],
                             env=env, capture_output=True, text=True)
        if run.returncode:
            raise RuntimeError("plxwrite: " + run.stderr.strip())
        with open(out, "rb") as fh:
            return fh.read()
