"""The fixture descriptions build, and the damaged ones are damaged as they say."""

import glob
import os
import struct
import unittest

from plxwrite import build as bd

FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures")


def fixture(name, level=None):
    path = os.path.join(FIXTURES, name)
    with open(path, encoding="utf-8") as f:
        return bd.build(f.read(), FIXTURES, level)


class Fixtures(unittest.TestCase):
    def test_all_build(self):
        names = sorted(os.path.basename(p) for p in glob.glob(os.path.join(FIXTURES, "*.plxd")))
        self.assertIn("sound-publication.plxd", names)
        for name in names:
            for level in (None, 0, 6):
                with self.subTest(name=name, level=level):
                    self.assertTrue(fixture(name, level).parts[0].to_bytes())

    def test_brws_without_srch(self):
        rec = fixture("brws-without-srch.plxd").parts[0].folder(0).folder.entries[0].folder
        self.assertEqual([e.key for e in rec.entries][:3], [b"BRWS", b"", b"GUID"])

    def test_damaged_counts(self):
        box = fixture("damaged-counts.plxd").parts[0]
        self.assertEqual(bytes(box.folder(5).folder.data[:4]), struct.pack("<I", 1000000))
        raw = box.folder(20).folder.to_bytes()
        self.assertEqual(struct.unpack_from("<I", raw, 0)[0], 0x3FFFFFFF)
        self.assertEqual(struct.unpack_from("<I", raw, 4 + 4 + 8)[0], 0x80001000)
        kern = [e for e in box.folder(0).folder.entries[0].folder.entries if e.key == b"KERN"][0]
        self.assertEqual(bytes(kern.folder.data), struct.pack("<I", 0xFFFFFFFF))

    def test_damaged_header(self):
        raw = fixture("damaged-header.plxd").parts[0].to_bytes()
        self.assertEqual(len(raw), 40)
        self.assertEqual(struct.unpack_from("<I", raw, 24)[0], 0x40000000)

    def test_damaged_stream(self):
        box = fixture("damaged-stream.plxd").parts[0]
        stream = box.folder_content(box.folder(0))
        self.assertEqual(struct.unpack_from("<I", stream, 0)[0], 0x7FFFFFFF)
        self.assertIn(b"ZZ\x05\x00\x00\x00", stream)


if __name__ == "__main__":
    unittest.main()
