"""plxdump reads what the writer writes: its listing and the data blocks it
extracts equal what --expect and --expect-blocks promise, for every
description under cases/, plain and compressed."""

import glob
import os
import re
import subprocess
import tempfile
import unittest

from plxwrite import build as bd
from plxwrite import expect

HERE = os.path.dirname(os.path.abspath(__file__))
PLXDUMP = os.environ.get("PLXDUMP")
MODES = [None, 0, 6, 1]


def cases():
    """The test descriptions and the fixtures of sound publications (or the one PLXWRITE_CASE names)."""
    if os.environ.get("PLXWRITE_CASE"):
        return [os.environ["PLXWRITE_CASE"]]
    fixtures = [f for f in glob.glob(os.path.join(os.path.dirname(HERE), "fixtures", "*.plxd"))
                if not os.path.basename(f).startswith("damaged-")]
    return sorted(glob.glob(os.path.join(HERE, "cases", "*.plxd"))) + sorted(fixtures)


@unittest.skipUnless(PLXDUMP, "PLXDUMP names the plxdump program")
class PlxdumpReadsTheWriter(unittest.TestCase):
    def check(self, case, level, tmp):
        with open(case, encoding="utf-8") as f:
            text = f.read()
        m = re.search(r"^# plxdump key (\d+)$", text, re.M)
        pub = bd.build(text, os.path.dirname(case), level)
        out = os.path.join(tmp, "pub.plx")
        bd.write_files(pub, out)
        name = bd.output_names(out)
        for number, box in sorted(pub.parts.items()):
            path = name(number)
            # with the key lengths worked out, and with one given for all where all agree
            for key in [None] + ([int(m.group(1))] if m else []):
                args = [] if key is None else ["--key", str(key)]
                dump = subprocess.run([PLXDUMP, path] + args, capture_output=True)
                self.assertEqual(dump.returncode, 0, dump.stderr.decode())
                self.assertEqual(dump.stdout.decode(), expect.listing(box, path, key))
            blocks = expect.blocks(box)
            self.assertTrue(blocks or not box.folders)
            if level in (0, 6):
                # stored and once-packed folders: their top-level blocks; every path is taken plain and at level 1
                blocks = [b for b in blocks if "/" not in b[0]] or blocks[:1]
            for xpath, data in blocks:
                got = subprocess.run([PLXDUMP, path, "-x", xpath], capture_output=True)
                self.assertEqual(got.returncode, 0, xpath + ": " + got.stderr.decode())
                self.assertEqual(got.stdout, data, xpath)

    def test_cases(self):
        self.assertTrue(cases())
        for case in cases():
            for level in MODES:
                with self.subTest(case=os.path.basename(case), level=level), tempfile.TemporaryDirectory() as tmp:
                    self.check(case, level, tmp)

    def test_embedded_publication(self):
        with tempfile.TemporaryDirectory() as tmp:
            pub = bd.build('container plain version 0x05000110\ntranslations\n  text 5 "x"\n')
            host = b"MZ" + bytes(300)
            out = os.path.join(tmp, "carrier.exe")
            bd.write_files(pub, out, host)
            got = subprocess.run([PLXDUMP, out, "-x", "5"], capture_output=True)
            self.assertEqual(got.returncode, 0, got.stderr.decode())
            self.assertEqual(got.stdout, bytes(pub.parts[0].folder(5).folder.data))


if __name__ == "__main__":
    unittest.main()
