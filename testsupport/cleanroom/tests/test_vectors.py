"""Packed polygon records and polyline blocks: the independent writer and
reader agree (with the format's own worked cases), the reader takes
tools/plxwrite's blocks, and the player draws a block written here."""

import struct
import unittest

from cleanroom import appearance as A
from cleanroom import images as I
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom import vectors as V
from cleanroom.run import run_player

from cleanroom.tests import plxwrite_run


class Records(unittest.TestCase):
    def test_worked_cases(self):
        # one point: 5-byte delta streams and a 1-byte code stream
        r = V.encode_record([(True, [(3, 4, V.FIRST_CLOSED)])])
        self.assertEqual(len(r), 24 + 5 + 5 + 1 + 1)
        # a delta of -1 among deltas of magnitude 1: width 2, field 1
        self.assertEqual(V._delta_stream([0, -1, 0]), bytes(4) + bytes((0b00001011, 0b10000000)))
        # a largest delta of 255: width 9, its low 8 bits then 1 bit
        self.assertEqual(V._delta_stream([0, 255]), bytes(4) + bytes((0b01000111, 0b11111100)))
        # a closed square: no marks, closed flag 1, first code 0
        r = V.encode_record([V.square(0, 0, 10, 10)])
        self.assertEqual(struct.unpack_from("<B", r, 8)[0], 1)
        self.assertEqual(struct.unpack_from("<HH", r, 20), (4, 0))
        contours = V.decode_record(r)[0]
        self.assertEqual(contours, [V.square(0, 0, 10, 10)])
        # an open contour
        contours = V.decode_record(V.encode_record([V.square(0, 0, 5, 5, closed=False)]))[0]
        self.assertEqual(contours[0][1][0][2], V.FIRST_OPEN)
        # the 1/256 grid
        self.assertEqual(V.decode_record(V.encode_record([(True, [(0.3, -0.3, 0x10)])]))[0][0][1][0][:2],
                         (76 / 256, -77 / 256))

    def test_several_contours(self):
        p, q = V.square(0, 0, 10, 10), V.square(20, 20, 30, 35)
        r = V.encode_record([p, q])
        n, m = struct.unpack_from("<HH", r, 20)
        self.assertEqual((n, m), (4 + 4 + 2, 2))
        marks = [struct.unpack_from("<HH", r, len(r) - 2 - 4 * 2 + 4 * k) for k in range(2)]
        self.assertEqual(marks, [(3, 9), (8, 4)])
        self.assertEqual(V.decode_record(r)[0], [p, q])
        # a contour that ends in a curve keeps its closing control points
        curve = (True, [(0, 0, V.FIRST_CLOSED), (5, 0, V.LINE), (5, 5, V.CURVE), (0, 5, V.CURVE)])
        self.assertEqual(V.decode_record(V.encode_record([curve, V.square(1, 1, 2, 2)]))[0][0], curve)

    def test_block(self):
        block = V.encode_block([([V.square(0, 0, 10, 10)], 0, 0, (65536, 0)),
                                ([V.square(1, 1, 2, 2), V.square(3, 3, 4, 4)], -1, 0, (0, 0))],
                               pens=[(2, 0x0000FF, 5, 4, 9)], fills=[(0x00FF00, 7)], offset=(3, -4))
        got = V.decode_block(block)
        self.assertEqual((got["version"], got["size"], got["offset"]), (257, len(block), (3, -4)))
        self.assertEqual(got["pens"], [{"width": 2, "colour": 0xFF, "join": 2, "mitre": 4, "translucency": 9}])
        self.assertEqual(got["fills"], [{"colour": 0xFF00, "translucency": 7}])
        self.assertEqual([s["origin"] for s in got["shapes"]], [(1.0, 0.0), (0.0, 0.0)])
        self.assertEqual(len(got["shapes"][1]["contours"]), 2)
        self.assertEqual(got["trailer"], b"")
        with self.assertRaises(V.VectorError):
            V.decode_block(block[:40])


class PlxwriteReadBack(unittest.TestCase):
    def test_block_resource(self):
        raw = plxwrite_run.write("""container plain version 0x05000200
pold 40 version 257 offset 3 4
  pen 2 0x0000FF join 1 mitre 4 translucency 9
  fill 0x00FF00 translucency 7
  shape 0 0 origin 1 2
    contour closed 0 0 10 0 10 10 0 10
  shape -1 0
    contour open 0 0 c 5 5 10 0
    contour closed 20 20 30 20 30 30
""")
        data, issues = I.read_resource(raw, 40)
        self.assertEqual(issues, [])
        got = V.decode_block(data)
        self.assertEqual((got["version"], got["offset"]), (257, (3, 4)))
        self.assertEqual(got["pens"], [{"width": 2, "colour": 0xFF, "join": 1, "mitre": 4, "translucency": 9}])
        self.assertEqual(got["fills"], [{"colour": 0xFF00, "translucency": 7}])
        one, two = got["shapes"]
        self.assertEqual((one["pen"], one["fill"], one["origin"]), (0, 0, (1.0, 2.0)))
        self.assertEqual(one["contours"], [V.square(0, 0, 10, 10)])
        self.assertEqual(two["pen"], -1)
        self.assertEqual([[p[2] for p in c[1]] for c in two["contours"]],
                         [[V.FIRST_CLOSED, V.CURVE, V.LINE], [V.FIRST_CLOSED, V.LINE, V.LINE]])
        self.assertEqual(got["trailer"], b"")


class Trailer(unittest.TestCase):
    def test_both_layouts_round_trip(self):
        shapes = [([V.square(0, 0, 10, 10)], 0, 0, (0, 0))]
        current = V.decode_block(V.encode_block(shapes, [(1, 0xFF, 2, 0, 0)], [(0xFF00, 0)], version=258, trailer=(
            [V.colour_fill_block(0xFF0000, opacity=100, stored=7, scheme=32, alpha_policy=1)],
            [V.pen_block(4.5, 2.0, 3, fill=V.colour_fill_block(0x00FFFF), style=V.plain_style_block(2, [6.0, -3.0]))])))
        (fill,), (pen,) = current["trailer_fills"], current["trailer_pens"]
        self.assertEqual((fill["colour"], fill["opacity"], fill["stored"], fill["scheme"], fill["alpha_policy"]),
                         (0xFF0000, 100, 7, 32, 1))
        self.assertEqual((pen["width"], pen["mitre"], pen["join"], pen["fill"]["colour"]), (4.5, 2.0, 3, 0x00FFFF))
        self.assertEqual((pen["style"]["kind"], pen["style"]["dashes"], pen["style"]["divisor"]), (2, [6.0, -3.0], 1.0))
        legacy = V.decode_block(V.encode_block(shapes, [(1, 0xFF, 2, 0, 0)], [(0xFF00, 0)], version=257,
                                               trailer=([V.legacy_colour_fill_block(0x123456, opacity=9)], [])))
        self.assertEqual([(f["colour"], f["opacity"]) for f in legacy["trailer_fills"]], [(0x123456, 9)])
        self.assertEqual(legacy["trailer_pens"], [])
        # empty blocks: a fill of 4 bytes, a pen of 8
        empty = V.decode_block(V.encode_block(shapes, [(1, 0xFF, 2, 0, 0)], [(0xFF00, 0)], version=258,
                                              trailer=([bytes(4)], [bytes(8)])))
        self.assertEqual((empty["trailer_fills"], empty["trailer_pens"]), ([None], [None]))

    def test_damaged_trailers_are_refused(self):
        shapes = [([V.square(0, 0, 10, 10)], 0, 0, (0, 0))]
        for name, blocks, message in (
                ("fill too long", ([V.colour_fill_block(1)[:-3]], []), "does not fit"),
                ("bytes left over", ([V.colour_fill_block(1)], [V.pen_block(1.0) + b"xx"]), "after the trailer"),
                ("pen cut", ([V.colour_fill_block(1)], [V.pen_block(1.0)[:10]]), "does not fit")):
            with self.subTest(name):
                data = V.encode_block(shapes, [(1, 0xFF, 2, 0, 0)], [(0xFF00, 0)], version=258, trailer=blocks)
                with self.assertRaisesRegex(V.VectorError, message):
                    V.decode_block(data)

    def test_the_writers_trailer(self):
        raw = plxwrite_run.write("""container plain version 0x05000200
pold 40 version 258
  pen 1 0
  fill 0
  shape 0 0
    contour closed 0 0 10 0 10 10
  trailer
    fill 0x0000E0FF opacity 100
    pen 3 colour 0x00FFFFFF dashes 7 -4
""")
        data, issues = I.read_resource(raw, 40)
        self.assertEqual(issues, [])
        got = V.decode_block(data)
        (fill,), (pen,) = got["trailer_fills"], got["trailer_pens"]
        self.assertEqual((fill["kind"], fill["colour"], fill["opacity"]), (1, 0xE0FF, 100))
        self.assertEqual((pen["width"], pen["fill"]["colour"]), (3.0, 0xFFFFFF))
        self.assertEqual(pen["style"]["dashes"], [7.0, -4.0])


class Played(unittest.TestCase):
    def run_picture(self, block, rect):
        """A run of the vector block shown by an image element over `rect`."""
        box = O.PlacedObject((1, 3, 5), "v", {"rect": rect, "looks": [
            {"id": 1, "parent": 0, "elements": [{"element": "image",
                                                 "image": {"number": 40, "part": 0, "type": 20}}]}]})
        raw = I.add_resources(P.write_publication(P.one_grey_page([box]), write_object=A.write_image_object),
                              {40: block})
        run = run_player(raw, ["300 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        return run

    def test_a_trailer_replaces_the_tables(self):
        # Table: both fills green, the pen red and 1 wide. The current
        # trailer makes the first fill blue, the second yellow at half
        # opacity and the pen magenta and 6 wide; the legacy trailer
        # (fills only) keeps the table's pen.
        shapes = [([V.square(0, 0, 20, 30)], 0, 0, (0, 0)), ([V.square(20, 0, 40, 30)], -1, 1, (0, 0))]
        table = dict(pens=[(1, 0x0000FF, 2, 0, 0)], fills=[(0x00FF00, 0), (0x00FF00, 0)])
        half = (191, 191, 64)  # yellow over the grey page at half opacity
        cases = {
            "no trailer": (V.encode_block(shapes, version=258, **table),
                           {11: (255, 0, 0), 14: (0, 255, 0), 30: (0, 255, 0), 70: (0, 255, 0)}),
            "current": (V.encode_block(shapes, version=258, trailer=(
                [V.colour_fill_block(0xFF0000), V.colour_fill_block(0x00FFFF, opacity=128)],
                [V.pen_block(6.0, fill=V.colour_fill_block(0xFF00FF), style=V.plain_style_block())]), **table),
                        {11: (255, 0, 255), 14: (255, 0, 255), 30: (0, 0, 255), 70: half}),
            "legacy": (V.encode_block(shapes, version=257, trailer=(
                [V.legacy_colour_fill_block(0xFF0000), V.legacy_colour_fill_block(0x00FFFF, opacity=128)], []),
                **table), {11: (255, 0, 0), 14: (0, 0, 255), 30: (0, 0, 255), 70: half}),
        }
        for name, (block, want) in cases.items():
            with self.subTest(name):
                run = self.run_picture(block, (10, 10, 90, 70))
                row = run.image(0)[2][40]
                for x, colour in want.items():
                    self.assertTrue(all(abs(a - b) <= 3 for a, b in zip(row[x], colour)), (x, row[x], colour))

    def test_a_trailer_pens_dash_style_draws_its_dashes(self):
        # a dashed style (kind 4) of 7 on and 4 off, in absolute units or in
        # widths of the 3-wide pen, along a line drawn at scale 1
        line = (False, [(0, 10, V.FIRST_OPEN), (200, 10, V.LINE)])
        for units, on, off in ((0, 7, 4), (1, 21, 12)):
            with self.subTest(units=units):
                pen = V.pen_block(3.0, fill=V.colour_fill_block(0x0000FF),
                                  style=V.plain_style_block(4, [7.0, -4.0], units))
                block = V.encode_block([([line], 0, -1, (0, 0))], [(1, 0, 2, 0, 0)], [], version=258,
                                       trailer=([], [pen]))
                run = self.run_picture(block, (10, 10, 210, 30))
                marks = "".join("#" if p[0] > 200 and p[1] < 80 else "." for p in run.image(0)[2][20][10:200])
                dashes = [len(m) for m in marks.strip(".").split(".") if m]
                gaps = [len(g) for g in marks.strip(".").split("#") if g]
                self.assertTrue(all(abs(d - on) <= 1 for d in dashes[:-1]), marks)
                self.assertTrue(all(abs(g - off) <= 1 for g in gaps), marks)

    def test_block_drawn_by_an_image_element(self):
        # Two filled halves, drawn stretched over the element's rectangle.
        block = V.encode_block([([V.square(0, 0, 20, 30)], -1, 0, (0, 0)),
                                ([V.square(20, 0, 40, 30)], -1, 1, (0, 0))],
                               fills=[(0x00FF00, 0), (0xFF0000, 0)])
        run = self.run_picture(block, (10, 10, 90, 70))
        img = run.image(0)[2]
        self.assertEqual([img[40][x] for x in (12, 48, 52, 88, 95)],
                         [(0, 255, 0), (0, 255, 0), (0, 0, 255), (0, 0, 255), (128, 128, 128)])
        self.assertEqual(img[5][40], (128, 128, 128))


if __name__ == "__main__":
    unittest.main()


class PlayedPath(unittest.TestCase):
    def test_path_animation_follows_the_shape(self):
        # A path whose one sub-vector polygon is a 200-unit line; a path
        # animation of 400 ms carries a box along it: 100 right at 200 ms,
        # 200 right at 400 ms. The shape comes from the polygon's keyframe,
        # or from the path's own "Pold" block.
        from cleanroom import events as E
        line = V.encode_block([([(False, [(-100, 0, V.FIRST_OPEN), (100, 0, V.LINE)])], -1, -1, (0, 0))])

        def write(parent, obj, version):
            if obj.code[:2] == V.PATH:
                return V.w_path(parent, obj, version)
            return A.write_image_object(parent, obj, version)

        for source in ("frames", "pold"):
            with self.subTest(source=source):
                box = O.PlacedObject((1, 3, 5), "box", {"rect": (10, 90, 30, 110), "looks": [
                    {"id": 1, "parent": 0, "elements": [{"element": "background", "type": 1, "colours": [0x00FF00]}]}]})
                polygon = O.PlacedObject((6, 2, 7), "poly", {"frames": [(0, line)] if source == "frames" else []})
                path = O.PlacedObject((1, 11, 6), "path", {"rect": (60, 100, 260, 100),
                                                            "pold": line if source == "pold" else None},
                                      children=[polygon])
                events = [{"name": "s", "triggers": [{"kind": "autostart"}], "actions": [
                    {"kind": "anim-path", "target": (1, 3, 5), "action": 23, "path_kind": 1, "path_class": 11,
                     "path_number": 6, "start": 0, "end": 100000, "duration": 400, "timing": 1}]}]
                pub = P.one_grey_page([box, path], events=events)
                run = run_player(E.write_publication_with_events(pub, write_object=write), ["800 quit"])
                self.assertEqual(run.status, 0, run.stderr)

                def left_edge(t):
                    i = min(range(len(run.frames)), key=lambda k: abs(run.frames[k][0] - t))
                    row = run.image(i)[2][100]
                    return next(x for x in range(320) if row[x] == (0, 255, 0))

                self.assertEqual(left_edge(0), 10)
                self.assertLessEqual(abs(left_edge(200) - 110), 3)
                self.assertLessEqual(abs(left_edge(400) - 210), 2)


class PlayedVector(unittest.TestCase):
    def test_vector_object_draws_its_polygons(self):
        # Two sub-vector polygons in the vector's coordinates (origin at its
        # centre): a green left half and a blue right half of its rectangle.
        shape = lambda x0, y0, x1, y1, colour: V.encode_block([([V.square(x0, y0, x1, y1)], -1, 0, (0, 0))],
                                                              fills=[(colour, 0)])
        polygons = [O.PlacedObject((6, 2, 7), "a", {"frames": [(0, shape(-50, -20, 0, 20, 0x00FF00))]}),
                    O.PlacedObject((6, 2, 8), "b", {"frames": [(0, shape(0, -20, 50, 20, 0xFF0000))]})]
        vector = O.PlacedObject((1, 10, 5), "vec", {"rect": (20, 20, 120, 60), "bounds": (0, 0, 100, 40)},
                                children=polygons)

        def write(parent, obj, version):
            if obj.code[:2] == V.VECTOR:
                return V.w_vector(parent, obj, version)
            return A.write_image_object(parent, obj, version)

        pub = P.one_grey_page([vector])
        run = run_player(P.write_publication(pub, write_object=write), ["300 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        img = run.image(0)[2]
        self.assertEqual([img[40][x] for x in (22, 68, 72, 118, 125)],
                         [(0, 255, 0), (0, 255, 0), (0, 0, 255), (0, 0, 255), (128, 128, 128)])
        self.assertEqual((img[18][40], img[62][40]), ((128, 128, 128), (128, 128, 128)))
