"""The demo publication in the build tree reads back as its description says."""

import os
import subprocess
import unittest

from plxwrite import build as bd
from plxwrite import expect

DEMO = os.environ.get("RK_DEMO")
DESCRIPTION = os.environ.get("RK_DEMO_DESCRIPTION")
PLXDUMP = os.environ.get("PLXDUMP")


@unittest.skipUnless(DEMO and DESCRIPTION and PLXDUMP, "set by CTest")
class Demo(unittest.TestCase):
    def test_reads_back(self):
        with open(DESCRIPTION, encoding="utf-8") as f:
            pub = bd.build(f.read(), os.path.dirname(DESCRIPTION))
        box = pub.parts[0]
        with open(DEMO, "rb") as f:
            self.assertEqual(f.read(), box.to_bytes())
        dump = subprocess.run([PLXDUMP, DEMO], capture_output=True)
        self.assertEqual(dump.returncode, 0, dump.stderr.decode())
        self.assertEqual(dump.stdout.decode(), expect.listing(box, DEMO))
        texts = subprocess.run([PLXDUMP, DEMO, "-x", "5"], capture_output=True)
        self.assertEqual(texts.stdout, bytes(box.folder(5).folder.data))

    def test_three_pages_that_advance(self):
        with open(DESCRIPTION, encoding="utf-8") as f:
            pub = bd.build(f.read(), os.path.dirname(DESCRIPTION))
        box = pub.parts[0]
        colours = set()
        for number in (10, 11, 12):
            props = box.folder(number).folder.entries[0].folder.entries[0].folder
            raw = bytes(props.data)
            colours.add(raw[:4])
            delay_at = 24 + int.from_bytes(raw[20:24], "little")  # after colour, rectangle and name
            self.assertEqual(int.from_bytes(raw[delay_at:delay_at + 4], "little"), 4000)
        self.assertEqual(len(colours), 3)


if __name__ == "__main__":
    unittest.main()
