"""Internal images and resources: the independent writer and reader agree,
the reader decodes tools/plxwrite's pictures, and the player shows the
pictures written here through an image element."""

import unittest

from cleanroom import appearance as A
from cleanroom import images as I
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom.run import run_player

from cleanroom.tests import plxwrite_run

YELLOW, BLUE, GREY = (255, 255, 0), (0, 0, 255), (128, 128, 128)


def halves(w, h):
    return [[YELLOW if x < w // 2 else BLUE for x in range(w)] for _ in range(h)]


class IndependentRoundTrip(unittest.TestCase):
    def test_raw_and_run_coded_frames(self):
        first = halves(8, 4)
        second = [[(9, 9, 9)] * 4 for _ in range(2)]
        for runs in (False, True):
            with self.subTest(runs=runs):
                data = I.write_plxi([((0, 0, 8, 4), first), ((2, 1, 6, 3), second)], runs=runs, period=5000)
                im = I.read_plxi(data)
                self.assertEqual((im["width"], im["height"], im["bpp"], im["count"], im["period"]), (8, 4, 24, 2, 5000))
                self.assertEqual(im["frames"][0], first)
                after = [row[:] for row in first]
                for y in (1, 2):
                    for x in range(2, 6):
                        after[y][x] = (9, 9, 9)
                self.assertEqual(im["frames"][1], after)

    def test_indexed_runs_and_palettes(self):
        # 8-bit rows with a colour table; an indexed run of three values.
        import struct
        data = bytearray(I.write_plxi([((0, 0, 4, 1), [[0, 1, 2, 1]])], bpp=8,
                                      palette=[(255, 0, 0), (0, 255, 0), (0, 0, 255)], runs=True))
        run = struct.pack("<HB", 4, 3) + bytes((7, 8, 9)) + bytes((0b00011001,))
        at = data.index(b"BMPC")
        payload = data[at + 8:at + 16] + run
        data[at + 4:] = struct.pack("<I", len(payload)) + payload
        im = I.read_plxi(bytes(data))
        self.assertEqual(im["palette"][:3], [(255, 0, 0), (0, 255, 0), (0, 0, 255)])
        self.assertEqual(im["frames"][0], [[7, 8, 9, 8]])

    def test_refusals(self):
        good = I.write_plxi([((0, 0, 2, 2), halves(2, 2))])
        for bad in (b"PLXJ" + good[4:], good[:20], good.replace(b"INDX", b"XDNI")):
            with self.assertRaises(I.ImageError):
                I.read_plxi(bad)


class PlxwriteReadBack(unittest.TestCase):
    def test_pictures(self):
        raw = plxwrite_run.write("""container plain version 0x05000200
resource 20 picture 4 3 24 0x0000FF
resource 21 picture 6 4 32 0x00FF00 0xFF0000 period 40000
""")
        data, issues = I.read_resource(raw, 20)
        self.assertEqual(issues, [])
        im = I.read_plxi(data)
        self.assertEqual((im["width"], im["height"], im["bpp"], im["key"]), (4, 3, 24, I.NO_KEY))
        self.assertEqual(im["frames"][0], [[(255, 0, 0)] * 4] * 3)
        data, issues = I.read_resource(raw, 21)
        im = I.read_plxi(data)
        self.assertEqual((im["count"], im["period"]), (2, 40000))
        self.assertEqual(im["frames"][0][2][3], (0, 255, 0))
        # the second frame paints the middle half over the first
        self.assertEqual(im["frames"][1][2][3], (0, 0, 255))
        self.assertEqual(im["frames"][1][0][0], (0, 255, 0))


def picture_page(objects, pictures):
    pub = P.one_grey_page(objects)
    raw = I.add_resources(P.write_publication(pub, write_object=A.write_image_object), pictures)
    run = run_player(raw, ["300 quit"])
    return run


def picture_object(unique, x0, number, **settings):
    element = dict({"element": "image", "image": I.resource_id(number)}, **settings)
    return O.PlacedObject((1, 3, unique), "pic", {"rect": (x0, 10, x0 + 40, 40), "looks": [
        {"id": 1, "parent": 0, "elements": [element]}]})


class Played(unittest.TestCase):
    def test_image_settings(self):
        # A transparent colour (mode 1, blue as 0x00BBGGRR) lets the page
        # show through the picture's blue half.
        run = picture_page([picture_object(6, 100, 20, transparency_mode=1, transparent_colour=0xFF0000)],
                           {20: I.write_plxi([((0, 0, 40, 30), halves(40, 30))])})
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual([run.pixel(0, 100 + dx, 25) for dx in (2, 10)], [YELLOW, YELLOW])
        self.assertEqual([run.pixel(0, 100 + dx, 25) for dx in (22, 38)], [GREY, GREY])

    def test_source_rectangle(self):
        # A source rectangle shows only the part of the picture it names:
        # the yellow half, or the blue one.
        for src, shown, hidden in (((0, 0, 20, 30), YELLOW, BLUE), ((20, 0, 40, 30), BLUE, YELLOW)):
            with self.subTest(src=src):
                run = picture_page([picture_object(7, 200, 20, src_left=src[0], src_top=src[1], src_right=src[2],
                                                   src_bottom=src[3])],
                                   {20: I.write_plxi([((0, 0, 40, 30), halves(40, 30))])})
                self.assertEqual(run.status, 0, run.stderr)
                row = [run.pixel(0, x, 25) for x in range(200, 240)]
                self.assertIn(shown, row)
                self.assertNotIn(hidden, row)
                self.assertNotIn((0, 0, 0), row)

    def test_tool_made_pictures_shown_pixel_for_pixel(self):
        # Pictures ImageMagick draws (a plasma of many colours, and the same
        # cut to 16 colours), written here in the internal format raw and
        # run-coded at every depth the writer has, each shown at its own size:
        # every pixel on the page is the tool's.
        import shutil
        import subprocess
        if not shutil.which("convert"):
            self.fail("convert (ImageMagick) is not installed")

        def ppm(*options):
            out = subprocess.run(["convert", "-size", "60x40", "-seed", "3", "plasma:red-blue", *options,
                                  "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
            magic, w, h, top, data = out.split(maxsplit=4)
            self.assertEqual((magic, int(w), int(h), int(top)), (b"P6", 60, 40, 255))
            return [[tuple(data[(y * 60 + x) * 3:(y * 60 + x) * 3 + 3]) for x in range(60)] for y in range(40)]

        full, few = ppm(), ppm("-colors", "16")
        palette = sorted({p for row in few for p in row})
        self.assertGreater(len({p for row in full for p in row}), 1000)
        indexed = [[palette.index(p) for p in row] for row in few]
        cases = [("24 bits", full, dict(bpp=24)), ("24 bits, runs", full, dict(bpp=24, runs=True)),
                 ("32 bits", full, dict(bpp=32)), ("8 bits", few, dict(bpp=8, palette=palette)),
                 ("8 bits, runs", few, dict(bpp=8, palette=palette, runs=True))]
        objects, pictures = [], {}
        for i, (name, rows, options) in enumerate(cases):
            rows_written = indexed if options["bpp"] == 8 else rows
            pictures[30 + i] = I.write_plxi([((0, 0, 60, 40), rows_written)], **options)
            x0, y0 = 10 + (i % 4) * 75, 10 + (i // 4) * 60
            objects.append(O.PlacedObject((1, 3, 40 + i), "pic", {"rect": (x0, y0, x0 + 60, y0 + 40), "looks": [
                {"id": 1, "parent": 0, "elements": [{"element": "image", "image": I.resource_id(30 + i)}]}]}))
        run = picture_page(objects, pictures)
        self.assertEqual(run.status, 0, run.stderr)
        shown = run.image(0)[2]
        for i, (name, rows, options) in enumerate(cases):
            with self.subTest(name):
                x0, y0 = 10 + (i % 4) * 75, 10 + (i // 4) * 60
                wrong = [(x, y) for y in range(40) for x in range(60) if shown[y0 + y][x0 + x] != rows[y][x]]
                self.assertEqual(wrong[:5], [], "%d of 2400 pixels differ" % len(wrong))
                # The page around the picture is untouched.
                self.assertEqual([shown[y0 - 1][x0 + 30], shown[y0 + 40][x0 + 30], shown[y0 + 20][x0 - 1],
                                  shown[y0 + 20][x0 + 60]], [GREY] * 4)

    def test_internal_pictures_shown_by_image_elements(self):
        def picture_box(unique, x0, number):
            return O.PlacedObject((1, 3, unique), "pic", {"rect": (x0, 10, x0 + 40, 40), "looks": [
                {"id": 1, "parent": 0, "elements": [{"element": "image", "image": I.resource_id(number)}]}]})

        pub = P.one_grey_page([picture_box(5, 10, 20), picture_box(6, 100, 21)])
        raw = I.add_resources(P.write_publication(pub, write_object=A.write_image_object), {
            20: I.write_plxi([((0, 0, 40, 30), halves(40, 30))]),
            21: I.write_plxi([((0, 0, 40, 30), halves(40, 30))], runs=True)})
        run = run_player(raw, ["300 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        for x0 in (10, 100):
            self.assertEqual([run.pixel(0, x0 + dx, 25) for dx in (2, 18, 22, 38)], [YELLOW, YELLOW, BLUE, BLUE])
        self.assertEqual(run.pixel(0, 60, 25), GREY)


if __name__ == "__main__":
    unittest.main()
