"""Packed polygon records: the worked values of the format."""
import struct
import unittest

from plxwrite import vector
from plxwrite.vector import CLOSED, CONTROL, LINE, OPEN


class PackedPolygonTest(unittest.TestCase):
    def test_one_point_streams_are_five_bytes(self):
        record = vector.pack_polygon([[(1.0, 2.0, CLOSED)]])
        total, n, m = struct.unpack_from("<I", record)[0], *struct.unpack_from("<HH", record, 20)
        self.assertEqual((n, m), (1, 0))
        # 24 header + 5 + 5 + 1 code byte + 1 edit byte.
        self.assertEqual(total, 36)
        self.assertEqual(len(record), total)
        self.assertEqual(record[24:29], struct.pack("<i", 256) + b"\x00")

    def test_delta_widths(self):
        self.assertEqual(vector.encode_deltas([0, 1, 0])[4] >> 3, 1)   # |d| 1: w 2
        self.assertEqual(vector.encode_deltas([0, 255])[4] >> 3, 8)    # 255: w 9
        # -1 among +-1 gives the field 1 in a 2-bit width.
        stream = vector.encode_deltas([5, 4])
        self.assertEqual(stream[4], (1 << 3) | (1 << 1))

    def test_square_round_trip(self):
        square = [(0, 0, CLOSED), (10, 0, LINE), (10, 10, LINE), (0, 10, LINE)]
        record = vector.pack_polygon([square])
        self.assertEqual(record[8], 1)
        contours, header = vector.unpack_polygon(record)
        self.assertEqual(contours, [[(float(x), float(y), t) for x, y, t in square]])

    def test_open_contour_keeps_its_start(self):
        line = [(0, 0, OPEN), (3.3, 1.0, LINE)]
        record = vector.pack_polygon([line])
        self.assertEqual(record[8], 0)
        contours, _ = vector.unpack_polygon(record)
        self.assertEqual(contours[0][0][2], OPEN)
        self.assertEqual(contours[0][1][0], 844 / 256)  # 844.8 rounded down to the grid

    def test_two_contours_marks(self):
        p = [(0, 0, CLOSED), (4, 0, LINE), (4, 4, LINE)]
        q = [(10, 10, CLOSED), (12, 10, LINE), (12, 12, LINE), (10, 12, LINE)]
        record = vector.pack_polygon([p, q])
        n, m = struct.unpack_from("<HH", record, 20)
        self.assertEqual((n, m), (3 + 4 + 2, 2))
        contours, _ = vector.unpack_polygon(record)
        self.assertEqual(len(contours), 2)
        self.assertEqual([pt[:2] for pt in contours[0]], [pt[:2] for pt in p])
        self.assertEqual([pt[:2] for pt in contours[1]], [pt[:2] for pt in q])

    def test_closing_curve_comes_back_last(self):
        dome = [(0, 0, CLOSED), (10, 0, LINE), (10, 10, CONTROL), (0, 10, CONTROL)]
        other = [(20, 0, CLOSED), (30, 0, LINE), (30, 5, LINE)]
        contours, _ = vector.unpack_polygon(vector.pack_polygon([dome, other]))
        self.assertEqual([t for _, _, t in contours[0]], [CLOSED, LINE, CONTROL, CONTROL])


class PenBlockTest(unittest.TestCase):
    def test_new_pen_is_26_bytes(self):
        block = vector.pen_block()
        self.assertEqual(block, bytes.fromhex("1a0000000101" "0000803f" "00000000" "02000000") + bytes(8))

    def test_colour_fill_part(self):
        fill = vector.colour_fill_block(0x123456)
        self.assertEqual(len(fill), 25)
        block = vector.pen_block(2.0, 0.5, 3, fill)
        read = vector.read_pen_block(block)
        self.assertEqual(read["size"], 18 + 25 + 4)
        self.assertEqual((read["width"], read["mitre"], read["join"]), (2.0, 0.5, 3))
        self.assertEqual(vector.read_colour_fill_block(read["fill"])["colour"], 0x123456)
        self.assertIsNone(read["style"])

    def test_join_outside_range_reads_as_round(self):
        for join in (7, -1):
            self.assertEqual(vector.read_pen_block(vector.pen_block(join=join))["join"], 2)



class ItemBlockTest(unittest.TestCase):
    def test_empty_item_is_23_bytes(self):
        block = vector.item_block([])
        self.assertEqual(len(block), 23)
        self.assertEqual(block[:6], bytes.fromhex("170000000101"))
        self.assertEqual(block[19:], bytes(4))

    def test_records_are_stored_last_first(self):
        a = [[(0, 0, CLOSED), (1, 0, LINE), (1, 1, LINE)]]
        b = [[(5, 5, CLOSED), (6, 5, LINE), (6, 6, LINE), (5, 6, LINE)]]
        read = vector.read_item_block(vector.item_block([a, b], 0.5, 0.25, 2.0))
        self.assertEqual([len(p[0]) for p in read["polygons"]], [4, 3])
        self.assertEqual((read["spin_start"], read["spin_step"], read["item_size"]), (0.5, 0.25, 2.0))



class StyleBlockTest(unittest.TestCase):
    def test_new_style_is_58_bytes(self):
        block = vector.style_block()
        self.assertEqual(len(block), 58)
        self.assertEqual(block[:6], bytes.fromhex("3a0000000103"))
        self.assertEqual(block[14:22], bytes.fromhex("00000000" "0000803f"))

    def test_round_trip_with_items(self):
        stamp = vector.item_block([[[(0, 0, CLOSED), (1, 0, LINE), (1, 1, LINE)]]])
        block = vector.style_block(8, [2.0, -1.0], 1, 0.5, 2.0, stamp, 3, None, 8, None, (7, 8, 9))
        read = vector.read_style_block(block)
        self.assertEqual(read["size"], 46 + 8 + len(stamp) + 4 + 4)
        self.assertEqual(read["dashes"], [2.0, -1.0])
        self.assertEqual(read["stamp"], stamp)
        self.assertEqual((read["flags"], read["extra_kind"], read["tags"]), (3, 8, (7, 8, 9)))

    def test_vps_file_size(self):
        self.assertEqual(len(vector.vps_file("Dash", 4, [1.0, -1.0, 2.0])), 4 + 4 + 4 + 4 + 4 + 12)


if __name__ == "__main__":
    unittest.main()


class PolylineBlockTest(unittest.TestCase):
    def test_version_256_tables_are_short(self):
        pens = [vector.pold_pen(1, 0x010203), vector.pold_pen(2, 0x040506, join=7)]
        record = vector.pack_polygon([[(0.0, 0.0, CLOSED), (1.0, 0.0, LINE)]], 1, 0xFFFF)
        block = vector.pold_block([record], pens, [0x0A0B0C, 0x0D0E0F], version=256)
        head = vector.read_pold_header(block)
        self.assertEqual((head["magic"], head["size"]), (b"POLD", len(block)))
        # Pen 1 six bytes after pen 0, fills 12 bytes after the pens, the record 6 after them.
        self.assertEqual(block[38:42], bytes([2, 6, 5, 4]))
        self.assertEqual(block[44:47], bytes([0x0C, 0x0B, 0x0A]))
        self.assertEqual(block[50:], record)

    def test_version_257_tables_carry_translucency(self):
        block = vector.pold_block([], [vector.pold_pen(1, 0, translucency=9)], [(0, 7)], version=257)
        self.assertEqual(len(block), 32 + 7 + 4)
        self.assertEqual((block[38], block[42]), (9, 7))

    def test_template_file_holds_the_block_under_key_zero(self):
        data = vector.plv_file(b"POLD-block", version=3)
        self.assertIn(b"plxc", data[:32])
        self.assertTrue(data.endswith(b"POLD-block"))


class FullBlockDescriptionTest(unittest.TestCase):
    """The description's whole polyline block gives the Python API's bytes."""

    STAR = [(0.0, -10.0, CLOSED), (3.0, -3.0, LINE), (10.0, 0.0, LINE), (3.0, 3.0, LINE), (0.0, 10.0, LINE)]

    def block_text(self, indent):
        pad = " " * indent
        return (pad + "pold version 258 offset 3 -4\n" + pad + "  pen 2 0x000080 join 1 mitre 4 translucency 5\n" +
                pad + "  fill 0x00FF00 translucency 7\n" + pad + "  fill 0x0000FF\n" +
                pad + "  shape 0 1 origin 1.5 -2\n" + pad + "    contour closed 0 -10 3 -3 10 0 3 3 0 10\n" +
                pad + "    edits 1 0 0 1 0\n" + pad + "  shape -1 0\n" + pad + "    contour open 0 0 c 5 5 10 0\n" +
                pad + "  trailer\n" + pad + "    fill 0x112233 opacity 200\n" + pad + "    fill none\n" +
                pad + "    pen 3 colour 0x445566 join 3 mitre 2 dashes 6 -3 offset 1\n")

    def expected(self):
        star = vector.pack_polygon([self.STAR], 0, 1, (int(1.5 * 65536), -2 * 65536), edits=[[1, 0, 0, 1, 0]])
        curve = vector.pack_polygon([[(0.0, 0.0, OPEN), (5.0, 5.0, CONTROL), (10.0, 0.0, LINE)]], -1, 0)
        pen = vector.pen_block(3.0, 2.0, 3, fill=vector.colour_fill_block(0x445566),
                               style=vector.style_block(kind=0x04, dashes=(6.0, -3.0), offset=1.0))
        return vector.pold_block([star, curve], [vector.pold_pen(2, 0x80, join=1, mitre=4, translucency=5)],
                                 [(0x00FF00, 7), (0x0000FF, 0)], version=258, offset=(3, -4),
                                 trailer_fills=[vector.colour_fill_block(0x112233, 200), vector.EMPTY_FILL],
                                 trailer_pens=[pen])

    def test_a_resource_keyframe_and_path_hold_the_same_block(self):
        from plxwrite.build import build
        want = self.expected()
        box = build("container plain version 0x05000110\n" + self.block_text(0).replace("pold ", "pold 7 ", 1)).parts[0]
        self.assertEqual(bytes(box.folder(7).folder.data), want)

        def find(folder, key):
            for e in folder.entries:
                if e.key == key:
                    return e.folder
                if e.folder is not None:
                    got = find(e.folder, key)
                    if got is not None:
                        return got
            return None

        text = ("container plain version 0x05000110\npublication\n  chapter 0/2/1\n    page 0/4/1 name \"P\" content 10\n"
                "      polygon 6/2/2\n        frames\n          keyframe 4\n" + self.block_text(12) +
                "      path 1/11/3\n" + self.block_text(8))
        top = build(text).parts[0].folder(10).folder
        frames = find(top, b"Frames")
        self.assertEqual(bytes(frames.data), struct.pack("<I", 1))
        self.assertEqual(bytes(frames.entries[0].folder.data), struct.pack("<i", 4) + want)
        self.assertEqual(bytes(find(top, b"Pold").data), struct.pack("<I", len(want)) + want)

    def test_errors_name_the_line(self):
        from plxwrite.build import build
        from plxwrite.desc import DescError
        for bad in ("pold 1 version 258\n  shape 0\n", "pold 1 version 258\n  pen 2 0 dashes 1\n",
                    "pold 1 version 258\n  trailer\n    pen 2 dashes\n", "pold 1 version 258\n  circle 1\n"):
            with self.assertRaises(DescError, msg=bad):
                build("container plain version 0x05000110\n" + bad)
