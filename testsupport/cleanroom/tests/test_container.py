"""The independent container model: its writer and strict reader agree, and
the reader refuses what the formats do not allow."""

import os
import random
import struct
import unittest

from cleanroom import container as c


class FolderLayout(unittest.TestCase):
    def test_entry_then_data_block_bytes(self):
        # 10 data bytes and one child of 20 content bytes under a 4-byte key
        top = c.Folder(data=b"D" * 10)
        top.record(c.tag("ABCD"), b"x" * 8).record(c.tag("EFGH"), None)
        child_bytes = top.entries[0][1].to_bytes()
        self.assertEqual(len(child_bytes), 20)
        raw = top.to_bytes()
        self.assertEqual(len(raw), 42)
        self.assertEqual(struct.unpack_from("<I", raw, 0)[0], 24)
        self.assertEqual(raw[4:8], b"ABCD")
        self.assertEqual(struct.unpack_from("<I", raw, 28)[0], 10 | (1 << 31))
        self.assertEqual(raw[32:], b"D" * 10)

    def test_keyless_entries_carry_bit_30(self):
        top = c.Folder()
        top.record(None, b"abc")
        raw = top.to_bytes()
        self.assertEqual(struct.unpack_from("<I", raw, 0)[0], (1 << 30) | 7)

    def test_round_trip_of_mixed_keys(self):
        top = c.Folder(data=b"own")
        a = top.add(c.tag("PROP"), c.Folder(b"props"))
        a.record(None, b"inner")
        top.add(bytes(range(8)), c.Folder(b"object"))
        top.add(None, c.Folder(b"keyless"))
        r = c.FolderReader(top.to_bytes())
        self.assertEqual(r.data, b"own")
        pa = r.next(c.tag("PROP"))
        self.assertEqual(pa.data, b"props")
        self.assertEqual(pa.next(None).data, b"inner")
        pa.end()
        self.assertEqual(r.next(bytes(range(8))).data, b"object")
        self.assertEqual(r.next(None).data, b"keyless")
        r.end()

    def test_forward_only_search(self):
        top = c.Folder()
        top.record(c.tag("AAAA"), b"1")
        top.record(c.tag("BBBB"), b"2")
        r = c.FolderReader(top.to_bytes())
        self.assertEqual(r.find(c.tag("BBBB")).data, b"2")
        self.assertIsNone(r.find(c.tag("AAAA")))

    def test_refusals(self):
        good = c.Folder(data=b"zz")
        good.record(c.tag("KEY1"), b"abc")
        raw = good.to_bytes()
        cases = {
            "runs past": raw[:-1],
            "stray bytes": raw + b"\0\0",
            "follows the data block": good.to_bytes(data_first=True),
            "both the data": struct.pack("<I", 0xC0000000),
        }
        for text, bad in cases.items():
            with self.subTest(text):
                with self.assertRaisesRegex(c.FormatError, text):
                    c.FolderReader(bad)
        r = c.FolderReader(raw)
        with self.assertRaisesRegex(c.FormatError, "expected a keyless"):
            r.next(None)
        with self.assertRaisesRegex(c.FormatError, "found key"):
            c.FolderReader(raw).next(c.tag("KEY2"))
        with self.assertRaisesRegex(c.FormatError, "unread entries"):
            c.FolderReader(raw).end()
        with self.assertRaisesRegex(c.FormatError, "left after"):
            c.FolderReader(raw).data_reader().end()
        with self.assertRaisesRegex(c.FormatError, "needs 4 bytes"):
            c.FolderReader(raw).data_reader().u32()


class ContainerLayout(unittest.TestCase):
    def test_table_with_gaps_and_end_entry(self):
        box = c.Container(version=0x05000050)
        box.add(0, c.Folder(b"zero"))
        box.add(3, c.Folder(b"three"))
        raw = box.to_bytes()
        self.assertEqual(raw[:16], c.PLAIN_ID)
        self.assertEqual(raw[16:20], b"plxc")
        n = struct.unpack_from("<I", raw, 24)[0]
        self.assertEqual(n, 5)
        table = struct.unpack_from("<5I", raw, 28)
        self.assertEqual(table[1:3], (c.ABSENT, c.ABSENT))
        self.assertEqual(table[4], len(raw) - 28 - 20)
        r = c.read_container(raw)
        self.assertEqual(r.version, 0x05000050)
        self.assertEqual(r.numbers(), [0, 3])
        self.assertEqual(r.folder(3).data, b"three")

    def test_compressed_round_trip_at_each_level(self):
        rng = random.Random(7)
        text = b"".join(rng.choice([b"page ", b"object ", b"\0\0\0\0", bytes([rng.randrange(256)])])
                        for _ in range(3000))
        for level in (0, 1, 6):
            for data in (b"x", bytes(1000), text, os.urandom(500)):
                with self.subTest(level=level, n=len(data)):
                    box = c.Container(compressed=True, level=level)
                    box.add(0, c.Folder(data))
                    r = c.read_container(box.to_bytes())
                    self.assertTrue(r.compressed)
                    self.assertEqual(r.folder(0).data, data)

    def test_codec_packs_runs_small(self):
        packed = c.pack_block(b"\x07" * 1000)
        self.assertLess(len(packed), 40)
        self.assertEqual(c.unpack_block(packed), b"\x07" * 1000)

    def test_refusals(self):
        box = c.Container()
        box.add(1, c.Folder(b"one"))
        raw = box.to_bytes()
        with self.assertRaisesRegex(c.FormatError, "format id"):
            c.read_container(b"\1" * 16 + raw[16:])
        with self.assertRaisesRegex(c.FormatError, "signature"):
            c.read_container(raw, signature=b"STAT")
        with self.assertRaisesRegex(c.FormatError, "end offset"):
            c.read_container(raw + b"\0")
        wrong_number = bytearray(raw)
        struct.pack_into("<I", wrong_number, 28 + 12 + 4, 9)
        with self.assertRaisesRegex(c.FormatError, "carries the number 9"):
            c.read_container(bytes(wrong_number))
        with self.assertRaisesRegex(c.FormatError, "no folder 0"):
            c.read_container(raw).folder(0)
        stream = bytearray(c.compress_stream(b"abcdef"))
        struct.pack_into("<I", stream, 0, 7)
        with self.assertRaisesRegex(c.FormatError, "total length says 7"):
            c.decompress_stream(bytes(stream))


if __name__ == "__main__":
    unittest.main()
