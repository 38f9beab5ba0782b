"""The independent reading of publications, chapters and pages: its own round
trip, publications it writes played by the player, and writer-made
publications of the build tree read back by it."""

import glob
import os
import unittest

from cleanroom import common as c
from cleanroom import publication as P
from cleanroom.container import FormatError, read_container
from cleanroom.run import run_player, player_path

RED, GREEN, BLUE = 0x0000FF, 0x00FF00, 0xFF0000  # stored as 0x00BBGGRR


def small(pages, version=c.DEFAULT_VERSION, **kw):
    props = {"title": "Clean", "width": 320, "height": 200, "window_flags": 0x42}
    props.update(kw.pop("props", {}))
    return P.Publication(props=props, version=version,
                         chapters=[P.Chapter(1, {"title": "Ch", "page_width": 320, "page_height": 200},
                                             pages=pages)], **kw)


def page(unique, colour, **props):
    p = {"background": colour, "rect": (0, 0, 320, 200)}
    p.update(props)
    return P.Page(unique, "Page %d" % unique, p)


class RoundTrip(unittest.TestCase):
    def test_new_image_settings(self):
        # Settings left unsaid are a new request's: the source rectangle
        # unset, placement 1, variant 1.
        import struct
        from cleanroom.container import DataReader, DataWriter
        w = DataWriter()
        c.w_image_settings(w, None, 0x05000050)
        self.assertEqual(w.bytes(), struct.pack("<4iBBBB", 0, 0, -1, -1, 1, 0, 1, 0))
        s = c.r_image_settings(DataReader(w.bytes()), 0x05000050)
        self.assertEqual((s["rect"], s["placement"], s["variant"]), ((0, 0, -1, -1), 1, 1))

    def test_every_field_comes_back(self):
        for version in (0x05000050, 0x05000110):
            with self.subTest(version=hex(version)):
                pub = small([
                    P.Page(1, "One", {"background": RED, "advance_delay": 250, "advance_target": (0, 4, 2),
                                      "variables": [("n", 3.0, 1, 0), ("s", "x", 0, 1)],
                                      "dvd_tag": b"DVDM", "dvd_menu": (1, 2, 1),
                                      "named_resources": [({"number": 4, "type": 2}, "pic")]},
                           variables=[("n", 3.0, 1, 0)]),
                    P.Page(2, "Two", {"background": GREEN, "dvd_tag": b"DVDV", "dvd_list": [7, 8],
                                      "page_value": 9, "flags": 1}),
                ], version=version, props={
                    "chapter_passwords": 1, "passwords": [("pw", [(0, 2, 1)])],
                    "layout": {"flags": 0x1 | 0x3A0, "rows": 1, "columns": 2, "children": [
                        {"flags": 0x3A2, "view": 1}, {"flags": 0x3A2, "view": 2}]},
                    "databases": [{"key": "k", "connection": "DSN=x"}],
                    "optional_texts": ["a", None], "image": {"mode": 1, "colour": 0x123456},
                    "tests": {"course": "C", "topics": [("T", 50.0, False, True)]},
                }, seed=99, translations=[(555, "Wrong password")])
                r = P.read_publication(P.write_publication(pub))
                self.assertEqual(r["version"], version)
                props = r["publication"]["props"]
                self.assertEqual(props["passwords"], [("pw", [(0, 2, 1)])])
                self.assertEqual([n["view"] for n in props["layout"]["children"]], [1, 2])
                self.assertEqual(props["tests"]["topics"][0][0], "T")
                self.assertEqual(r["publication"]["seed"], 99)
                self.assertEqual(r["translations"], [(555, "Wrong password")])
                one, two = r["publication"]["chapters"][0]["pages"]
                self.assertEqual(one["props"]["advance_target"], (0, 4, 2))
                self.assertEqual(one["props"]["variables"][1][:2], ("s", "x"))
                self.assertEqual(one["props"]["named_resources"][0][1], "pic")
                self.assertEqual(one["props"]["dvd_menu"], (1, 2, 1))
                self.assertEqual(two["props"]["dvd_list"], [7, 8])
                self.assertEqual(two["props"]["page_value"], 9)

    def test_refusals(self):
        from cleanroom.container import Folder, FolderReader
        # a page rectangle cut short: a required field
        sets = Folder()
        rec = sets.add(None)
        rec.w.i32(RED).i32(0).i32(0)
        with self.assertRaisesRegex(FormatError, "page rectangle"):
            P.r_page_properties(FolderReader(sets.to_bytes()), c.DEFAULT_VERSION)
        # a count of variables larger than the record
        sets = Folder()
        sets.add(None).w.u32(2)
        with self.assertRaisesRegex(FormatError, "variable 0 of 2"):
            c.r_variables(FolderReader(sets.to_bytes()), c.DEFAULT_VERSION)
        # a container cut short
        raw = P.write_publication(small([page(1, RED)]))
        with self.assertRaises(FormatError):
            P.read_publication(raw[:-3])


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class PlayedByThePlayer(unittest.TestCase):
    def play(self, pub, events=("1000 quit",), **kw):
        run = run_player(P.write_publication(pub, **kw), events)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertTrue(run.frames, "no frame was shown")
        return run

    def test_window_page_colour_and_advance(self):
        run = self.play(small([page(1, RED, advance_delay=300, advance_target=(0, 4, 2)),
                               page(2, BLUE)]), ["2000 quit"])
        self.assertEqual(run.frames[0][1], (320, 200))
        self.assertEqual(run.frames[0][2], "Clean")
        self.assertEqual(run.pixel(0, 10, 10), (255, 0, 0))
        later = [i for i, f in enumerate(run.frames) if f[0] >= 300]
        self.assertTrue(later, "the page did not advance")
        self.assertEqual(run.pixel(later[-1], 10, 10), (0, 0, 255))
        self.assertTrue(all(f[0] < 300 for f in run.frames[:later[0]]))

    def test_page_without_colour_takes_the_publication_colour(self):
        run = self.play(small([page(1, -1)], props={"background": GREEN}))
        self.assertEqual(run.pixel(len(run.frames) - 1, 5, 5), (0, 255, 0))

    def test_full_screen_flag_takes_the_screen(self):
        run = self.play(small([page(1, GREEN)], props={"window_flags": 0x1DF}))
        self.assertEqual(run.frames[0][1], (1024, 768))

    def test_compressed_containers(self):
        for level in (0, 6):
            with self.subTest(level=level):
                run = self.play(small([page(1, GREEN)]), compressed=True, level=level)
                self.assertEqual(run.pixel(0, 100, 100), (0, 255, 0))

    def test_older_format_versions(self):
        # no seed or kerning records, no page variables, seconds for the intro
        for version in (0x05000010, 0x05000046, 0x05000110):
            with self.subTest(version=hex(version)):
                run = self.play(small([page(1, RED)], version=version))
                self.assertEqual(run.pixel(0, 1, 1), (255, 0, 0))

    def test_absent_tagged_records(self):
        # Absent records are skipped; whether a failed search leaves the
        # folder's position where it was is what this checks.
        for omit in (("SRCH",), ("SRCH", "BRWS"), ("GUID", "FSRC")):
            with self.subTest(omit=omit):
                run = self.play(small([page(1, BLUE)], omit=omit))
                self.assertEqual(run.pixel(0, 1, 1), (0, 0, 255))

    def trace(self, pub):
        from cleanroom import objects as O
        run = run_player(P.write_publication(pub, write_object=O.write_any), ["500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        return run.trace

    def test_variables_take_their_initial_values(self):
        from cleanroom import objects as O
        show = O.script(1, 'Debug.trace("" + typeof g + ":" + (typeof g == "undefined" ? "" : g) + ","'
                           ' + typeof p + ":" + (typeof p == "undefined" ? "" : p) + "\\n");')
        cases = [
            ("publication", {"props": {"variables": [("g", 7.0)]}}, {}, "number:7,undefined:"),
            ("page index", {}, {"variables": [("p", "index")]}, "undefined:,string:index"),
            # loading the page replaces what the index record gave
            ("page properties", {}, {"variables": [("p", "index")], "props_variables": [("p", "loaded")]},
             "undefined:,string:loaded"),
        ]
        for label, pubkw, pagekw, expected in cases:
            with self.subTest(label):
                pg = page(1, RED, variables=pagekw.get("props_variables"))
                pg.variables = pagekw.get("variables")
                pg.objects = [show]
                pub = small([pg], **{k: v for k, v in pubkw.items() if k != "props"})
                pub.props.update(pubkw.get("props", {}))
                self.assertEqual(self.trace(pub).strip(), expected)

    def test_title_variables(self):
        from cleanroom import objects as O
        # the page's title is its name from the index record, which loading
        # the content does not change
        pg = P.Page(1, "Index Name", {"name": "Props Name", "background": RED, "rect": (0, 0, 320, 200)},
                    objects=[O.script(1, 'Debug.trace(PUBLICATION_TITLE + "|" + PUBLICATION_PAGE_TITLE + "\\n");')])
        pub = small([pg], props={"title": "Clean Title",
                                 "variables": [("PUBLICATION_TITLE", ""), ("PUBLICATION_PAGE_TITLE", "")]})
        self.assertEqual(self.trace(pub), "Clean Title|Index Name\n")

    def test_seed_gives_the_same_random_numbers(self):
        from cleanroom import objects as O
        draw = O.script(1, 'Debug.trace("" + Math.floor(Math.random() * 1000000) + "\\n");')

        def numbers(seed):
            pg = page(1, RED)
            pg.objects = [draw]
            return self.trace(small([pg], seed=seed))
        self.assertEqual(numbers(12345), numbers(12345))
        self.assertNotEqual(numbers(12345), numbers(999))

    def test_second_property_set_is_not_current(self):
        pg = page(1, RED)
        pg.sets = [("other", dict(P.default_page_properties(), background=GREEN, rect=(0, 0, 320, 200)))]
        run = self.play(small([pg]))
        self.assertEqual(run.pixel(0, 1, 1), (255, 0, 0))


def writer_made(damaged=False):
    root = os.environ.get("RK_BINARY_DIR") or os.path.join(os.path.dirname(__file__), "..", "..", "..", "build")
    found = sorted(glob.glob(os.path.join(root, "tools", "demo", "*.plx")) +
                   glob.glob(os.path.join(root, "tools", "demo", "fixtures", "*.plx")))
    return [f for f in found if ("damaged" in os.path.basename(f)) == damaged]


class WriterMadePublications(unittest.TestCase):
    def test_damaged_publications_are_refused(self):
        files = writer_made(damaged=True)
        if not files:
            self.skipTest("no damaged publications in the build tree")
        for path in files:
            with self.subTest(os.path.basename(path)):
                with open(path, "rb") as f:
                    raw = f.read()
                with self.assertRaises(FormatError):
                    P.read_publication(raw)

    def test_structure_reads_strictly(self):
        files = writer_made()
        if not files:
            self.skipTest("no writer-made publications in the build tree")
        for path in files:
            with self.subTest(os.path.basename(path)):
                with open(path, "rb") as f:
                    raw = f.read()
                try:
                    r = P.read_publication(raw)
                except c.NotModelled as e:
                    # appearance elements, transitions and objects belong to
                    # the other families' readings
                    self.assertRegex(str(e), "appearance|texture|children|object")
                    continue
                self.assertTrue(r["publication"]["chapters"])


if __name__ == "__main__":
    unittest.main()
