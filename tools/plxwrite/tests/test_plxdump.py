"""plxdump reads what the writer writes: its listing and the data blocks it
extracts equal what --expect and --expect-blocks promise, for every
description under cases/, plain and compressed."""

import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(os.path.dirname(HERE))
PLXDUMP = os.environ.get("PLXDUMP")
MODES = [[], ["--compressed", "0"], ["--compressed", "6"], ["--compressed", "1"]]


def writer(*args):
    env = dict(os.environ, PYTHONPATH=TOOLS)
    return subprocess.run([sys.executable, "-m", "plxwrite"] + list(args), env=env, capture_output=True)


def cases():
    return sorted(glob.glob(os.path.join(HERE, "cases", "*.plxd")))


@unittest.skipUnless(PLXDUMP, "PLXDUMP names the plxdump program")
class PlxdumpReadsTheWriter(unittest.TestCase):
    def test_cases(self):
        self.assertTrue(cases())
        for case in cases():
            with open(case, encoding="utf-8") as f:
                m = re.search(r"^# plxdump key (\d+)$", f.read(), re.M)
            key = m.group(1) if m else None
            for mode in MODES:
                with self.subTest(case=os.path.basename(case), mode=" ".join(mode)), \
                        tempfile.TemporaryDirectory() as tmp:
                    out = os.path.join(tmp, "pub.plx")
                    made = writer(case, "-o", out, *mode)
                    self.assertEqual(made.returncode, 0, made.stderr.decode())
                    if key:
                        expect = writer(case, "-o", out, "--expect", "--key", key, *mode)
                        self.assertEqual(expect.returncode, 0, expect.stderr.decode())
                        dump = subprocess.run([PLXDUMP, out, "--key", key], capture_output=True)
                        self.assertEqual(dump.returncode, 0, dump.stderr.decode())
                        self.assertEqual(dump.stdout.decode(), expect.stdout.decode())
                    blocks = writer(case, "-o", out, "--expect-blocks", *mode)
                    self.assertEqual(blocks.returncode, 0, blocks.stderr.decode())
                    lines = blocks.stdout.decode().splitlines()
                    self.assertTrue(lines)
                    for line in lines:
                        path, _, data = line.partition(" ")
                        got = subprocess.run([PLXDUMP, out, "-x", path], capture_output=True)
                        self.assertEqual(got.returncode, 0, path + ": " + got.stderr.decode())
                        self.assertEqual(got.stdout.hex().upper(), data, path)


if __name__ == "__main__":
    unittest.main()
