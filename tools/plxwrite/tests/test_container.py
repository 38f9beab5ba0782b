"""Stored forms of the container layer, checked to the byte."""

import os
import random
import struct
import unittest

from plxwrite import codec
from plxwrite import container as ct
from plxwrite.build import build


def words(raw, at, n):
    return list(struct.unpack_from("<%dI" % n, raw, at))


def read_stream(raw):
    """(T, [(tag, payload)]) of a compressed stream."""
    (total,) = struct.unpack_from("<I", raw, 0)
    at = 4
    out = []
    while at < len(raw):
        (b,) = struct.unpack_from("<I", raw, at)
        out.append((raw[at + 4:at + 6], raw[at + 4:at + 4 + b], at))
        at += 4 + b
    return total, out


def decode_block(payload):
    if payload[:2] == b"NC":
        return payload[2:]
    if payload[:2] == b"JC":
        return codec.unpack(payload)
    return b""


class Header(unittest.TestCase):
    def test_format_ids(self):
        self.assertEqual(ct.PLAIN_ID, bytes([0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F,
                                             0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07]))
        self.assertEqual(ct.COMPRESSED_ID, bytes([0x18, 0xE0, 0x97, 0x2C, 0xC6, 0x26, 0x4A, 0x4F,
                                                  0xB8, 0x84, 0x56, 0xD1, 0x9C, 0x68, 0xD2, 0xE3]))
        plain = build("container plain version 0x05000110\n").parts[0].to_bytes()
        packed = build("container compressed\n").parts[0].to_bytes()
        self.assertEqual(plain[:16], ct.PLAIN_ID)
        self.assertEqual(packed[:16], ct.COMPRESSED_ID)
        self.assertEqual(plain[16:20], b"plxc")
        self.assertEqual(words(plain, 20, 3), [0x05000110, 1, 0])  # no folders: N = 1, the end offset 0
        self.assertEqual(len(plain), 32)

    def test_folders_0_and_3_give_five_entries(self):
        raw = build("folder 0\n  data u8 1\nfolder 3\n  data u16 2\n").parts[0].to_bytes()
        (n,) = struct.unpack_from("<I", raw, 24)
        self.assertEqual(n, 5)
        table = words(raw, 28, 5)
        rec0 = 4 + 4 + 4 + 1  # L, number, data word, one byte
        rec3 = 4 + 4 + 4 + 2
        self.assertEqual(table, [0, 0xFFFFFFFF, 0xFFFFFFFF, rec0, rec0 + rec3])
        data = raw[28 + 20:]
        self.assertEqual(len(data), table[4])
        self.assertEqual(words(data, 0, 3), [4 + 4 + 1, 0, 0x80000001])
        self.assertEqual(words(data, rec0, 3), [4 + 4 + 2, 3, 0x80000002])

    def test_folders_in_write_order(self):
        raw = build("folder 5\n  data u8 9\nfolder 1\n").parts[0].to_bytes()
        self.assertEqual(words(raw, 24, 8), [7, 0xFFFFFFFF, 13, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 13 + 8])

    def test_damaged_header_forms(self):
        raw = build('container signature "STAT" count 9 table 1 0x1234 cut 30\nfolder 0\n').parts[0].to_bytes()
        self.assertEqual(raw[16:20], b"STAT")
        self.assertEqual(words(raw, 24, 1), [9])
        self.assertEqual(len(raw), 30)
        raw = build("container formatid {00000001-0002-0003-0405-060708090A0B}\n").parts[0].to_bytes()
        self.assertEqual(raw[:16], bytes.fromhex("01000000020003000405060708090A0B"[:32]))


class Entries(unittest.TestCase):
    def test_ten_data_bytes_and_a_child_of_twenty(self):
        # the child's folder is a 16-byte data block: 20 bytes in all
        raw = build('folder 0\n  entry "KEY4"\n    data bytes 000102030405060708090A0B0C0D0E0F\n'
                    '  data bytes 11223344556677889900\n').parts[0].to_bytes()
        content = raw[28 + 8 + 8:]
        self.assertEqual(len(content), 42)
        self.assertEqual(words(content, 0, 1), [24])
        self.assertEqual(content[4:8], b"KEY4")
        self.assertEqual(content[8:28], struct.pack("<I", 0x80000010) + bytes(range(16)))
        self.assertEqual(words(content, 28, 1), [10 | 0x80000000])
        self.assertEqual(content[32:], bytes.fromhex("11223344556677889900"))

    def test_keyless_entries_and_key_lengths(self):
        raw = build("folder 0\n  entry keyless\n    data u8 1\n  entry 0/4/1\n  entry kc 3/1/0\n"
                    "  entry 0x00010000\n").parts[0].to_bytes()
        content = raw[28 + 8 + 8:]
        self.assertEqual(words(content, 0, 1), [0x40000000 | 5])
        self.assertEqual(words(content, 9, 1), [8])
        self.assertEqual(content[13:21], bytes.fromhex("0000040001000000"))
        self.assertEqual(words(content, 21, 1), [4])
        self.assertEqual(content[25:29], bytes.fromhex("03000100"))
        self.assertEqual(content[29:37], struct.pack("<II", 4, 0x10000))

    def test_damaged_entry_forms(self):
        raw = build("folder 0\n  entry \"AAAA\" length 0x1000\n    data u8 1\n"
                    "  entry keyless word 0x80000009\n  dataword 0x80000100\n  data u8 2\n"
                    "folder 1 length 99\n  entry \"BBBB\" cut 6\n").parts[0].to_bytes()
        content = raw[28 + 12 + 8:]
        self.assertEqual(words(content, 0, 1), [0x1000])
        self.assertEqual(words(content, 13, 1), [0x80000009])
        self.assertEqual(words(content, 17, 1), [0x80000100])
        self.assertEqual(content[21], 2)
        at = 28 + 12 + 30
        self.assertEqual(words(raw, at, 2), [99, 1])
        self.assertEqual(raw[at + 8:], struct.pack("<I", 4) + b"BB")


class Streams(unittest.TestCase):
    def test_level_0_is_all_stored(self):
        data = bytes(random.Random(4).randrange(4) for _ in range(0x8000 * 2 + 100))
        raw = ct.compress_stream(data, 0, blocked=True)
        total, blocks = read_stream(raw)
        self.assertEqual(total, len(data))
        self.assertEqual([t for t, _, _ in blocks], [b"NC"] * 3)
        self.assertEqual([len(p) - 2 for _, p, _ in blocks], [0x8000, 0x8000, 100])
        one = ct.compress_stream(data, 0)
        self.assertEqual(read_stream(one)[1][0][1], b"NC" + data)
        self.assertEqual(words(one, 0, 2), [len(data), len(data) + 2])

    def test_ten_bytes_at_level_6(self):
        raw = ct.compress_stream(b"0123456789", 6)
        self.assertEqual(raw, struct.pack("<II", 10, 12) + b"NC0123456789")

    def test_index_puts_3s_plus_5_in_block_3(self):
        size = ct.block_size(1)
        rnd = random.Random(7)
        data = bytes(rnd.choice(b"abcdefgh") for _ in range(size * 4 + 77))
        raw = ct.compress_stream(data, 1, blocked=True, index=True)
        total, blocks = read_stream(raw)
        tag, payload, _ = blocks[0]
        self.assertEqual(tag, b"ID")
        s, = struct.unpack_from("<I", payload, 2)
        self.assertEqual(s, size)
        entries = struct.unpack_from("<%dI" % ((len(payload) - 6) // 4), payload, 6)
        self.assertEqual(len(entries), len(data) // size + 1)
        at = entries[3]
        (b,) = struct.unpack_from("<I", raw, at)
        block3 = decode_block(raw[at + 4:at + 4 + b])
        self.assertEqual(raw[at + 4:at + 6], b"JC")
        self.assertEqual(block3[5], data[3 * size + 5])
        self.assertEqual(block3, data[3 * size:4 * size])
        self.assertEqual(b"".join(decode_block(p) for _, p, _ in blocks), data)

    def test_unknown_tags_carry_no_data(self):
        raw = ct.compress_stream(b"x" * 40, 0, blocked=True, extra_blocks=[(0, b"ZZ12")])
        total, blocks = read_stream(raw)
        self.assertEqual([t for t, _, _ in blocks], [b"ZZ", b"NC"])
        self.assertEqual(total, 40)

    def test_container_folder_is_one_stream(self):
        box = build("container compressed level 0\nfolder 2\n  data u32 7\n").parts[0]
        raw = box.to_bytes()
        data = raw[28 + 16:]
        record = words(data, 0, 2)
        self.assertEqual(record[1], 2)
        stream = data[8:]
        self.assertEqual(record[0], 4 + len(stream))
        self.assertEqual(stream, struct.pack("<II", 8, 10) + b"NC" + struct.pack("<II", 0x80000004, 7))


class Codec(unittest.TestCase):
    def test_thousand_equal_bytes(self):
        packed = codec.pack(b"q" * 1000)
        self.assertEqual(packed[:6], b"JC" + struct.pack("<I", 1000))
        # literal control (001 0000 0 1), literal (1 + 8 bits), repeat match (01, gamma 2, gamma 999), end
        bits = "001" + "0000" + "0" + "1" + "1" + format(ord("q"), "08b") + "01" + "00" + \
            "".join(b + ("1" if i < 8 else "0") for i, b in enumerate(format(999, "b")[1:])) + "000" + "0" * 9
        bits += "0" * (-len(bits) % 32)
        expect = b"".join(struct.pack("<I", int(bits[i:i + 32], 2)) for i in range(0, len(bits), 32))
        self.assertEqual(packed[6:], expect)
        self.assertEqual(codec.unpack(packed), b"q" * 1000)

    def test_round_trips(self):
        rnd = random.Random(3)
        cases = [bytes(3000), bytes(range(256)) * 9, b"".join(rnd.choice([b"ab", b"\0", b"xyz" * 50, b"q"])
                                                             for _ in range(4000)),
                 bytes(rnd.randrange(256) for _ in range(200)) * 400]
        for data in cases:
            packed = codec.pack(data)
            self.assertIsNotNone(packed)
            self.assertLess(len(packed), len(data))
            self.assertEqual(codec.unpack(packed), data)

    def test_random_bytes_are_stored(self):
        data = os.urandom(2000)
        self.assertIsNone(codec.pack(data))
        raw = ct.compress_stream(data, 6)
        self.assertEqual(raw[8:10], b"NC")


class Embedding(unittest.TestCase):
    def test_trailer(self):
        host = bytes(range(100))
        out = ct.embed(host, b"PUB")
        self.assertEqual(out, host + b"PUB" + struct.pack("<I", 3) + ct.EMBED_MARKER)
        self.assertEqual(ct.EMBED_MARKER, bytes.fromhex("803A72EDF3BFD211808B000000000000"))

    def test_host_that_ends_with_a_trailer(self):
        host = ct.embed(b"program", b"old")
        out = ct.embed(host, bytes(100))
        self.assertEqual(len(out), len(host) + 104)
        self.assertEqual(out[-20:-16], struct.pack("<I", 100))
        self.assertEqual(out[:len(host) - 16], host[:-16])


class PartNames(unittest.TestCase):
    def test_names(self):
        self.assertEqual(ct.part_name("Guide", 26, ".plx"), "Guide_0000001a.plx")
        self.assertEqual(ct.part_name("Guide", 255, ".plx"), "Guide_000000ff.plx")


class Pictures(unittest.TestCase):
    def chunks(self, raw, at, end):
        out = []
        while at < end:
            tag, n = raw[at:at + 4], struct.unpack_from("<I", raw, at + 4)[0]
            out.append((tag, raw[at + 8:at + 8 + n]))
            at += 8 + n
        return out

    def test_frames_after_the_first_paint_the_middle(self):
        from plxwrite.desc import internal_picture
        raw = internal_picture(8, 6, 24, 0x0000FF, [0x00FF00, 0xFF0000], 0x00FF00, 100000)
        self.assertEqual(raw[:4], b"PLXI")
        self.assertEqual(struct.unpack_from("<I", raw, 4)[0], len(raw) - 8)
        (hdr, head), (indx, index), *frames = self.chunks(raw, 8, len(raw))
        self.assertEqual((hdr, indx), (b"HDR ", b"INDX"))
        self.assertEqual(struct.unpack_from("<iiIB", head, 0), (3, 100000, 0x00FF00, 0))
        self.assertEqual(struct.unpack_from("<iiHH", head, 20), (8, 6, 1, 24))
        offsets = struct.unpack("<3I", index)
        self.assertEqual(offsets[0], 0x80000000)  # only the first is a key frame
        sizes = [8 + len(f[1]) for f in frames]
        self.assertEqual(offsets[1:], (sizes[0], sizes[0] + sizes[1]))
        rects = []
        for tag, body in frames:
            self.assertEqual(tag, b"FRAM")
            self.assertEqual(struct.unpack_from("<4sIii", body, 0), (b"FHDR", 8, 1, 0))
            ((sub, payload),) = self.chunks(body, 16, len(body))
            self.assertEqual(sub, b"BMPC")
            rects.append(struct.unpack_from("<4h", payload, 0))
            count, code = struct.unpack_from("<HB", payload, 8)
            left, top, right, bottom = rects[-1]
            self.assertEqual((count, code), ((right - left) * (bottom - top), 1))
        self.assertEqual(rects, [(0, 0, 8, 6), (2, 1, 6, 4), (2, 1, 6, 4)])
        # One colour alone keeps the single-frame form.
        single = internal_picture(3, 2, 32, 0x112233)
        (_, head), (_, index), (_, frame) = self.chunks(single, 8, len(single))
        self.assertEqual(struct.unpack_from("<iiI", head, 0), (1, 0, 0xFFFFFFFF))
        self.assertEqual(index, struct.pack("<I", 0x80000000))
        self.assertEqual(frame[16:20], b"BMP ")
        self.assertEqual(frame[32:36], bytes([0x11, 0x22, 0x33, 0]))  # blue, green, red

    def test_frames_need_a_period(self):
        from plxwrite.desc import DescError
        with self.assertRaises(DescError):
            build("resource 20 picture 4 4 24 1 2\n")
        build("resource 20 picture 4 4 24 1 2 period 5\n")


class BesideFiles(unittest.TestCase):
    def test_written_beside_the_main_file(self):
        import tempfile
        from plxwrite.build import write_files
        from plxwrite.desc import DescError
        pub = build('beside "logo.bin" chars "hi" u8 7\nbeside "p.plxi" picture 2 2 24 0\n')
        with tempfile.TemporaryDirectory() as d:
            write_files(pub, os.path.join(d, "pub.plx"))
            self.assertEqual(sorted(os.listdir(d)), ["logo.bin", "p.plxi", "pub.plx"])
            with open(os.path.join(d, "logo.bin"), "rb") as f:
                self.assertEqual(f.read(), b"hi\x07")
        for bad in ('beside "../x" chars "a"\n', 'beside "a/b" chars "a"\n',
                    'beside "x" chars "a"\nbeside "x" chars "b"\n'):
            with self.assertRaises(DescError):
                build(bad)


if __name__ == "__main__":
    unittest.main()
