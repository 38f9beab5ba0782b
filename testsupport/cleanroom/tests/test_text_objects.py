"""The independent reading of placed objects: the properties levels, the
script definition object and the text object; played by the player and
compared with the writer-made demo publication."""

import os
import unittest

from cleanroom import common as c
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom import text as T
from cleanroom.container import FormatError
from cleanroom.run import run_player, player_path
from cleanroom.tests.test_publication import writer_made

BLUE = 0xFF0000


def one_page(objects, version=c.DEFAULT_VERSION):
    return P.Publication(props={"title": "Objects", "width": 320, "height": 200, "window_flags": 0x42},
                         version=version,
                         chapters=[P.Chapter(1, {"page_width": 320, "page_height": 200}, pages=[
                             P.Page(1, "P", {"background": BLUE, "rect": (0, 0, 320, 200)}, objects=objects)])])


def objects_of(raw, read_object=O.read_any, page_properties=True):
    r = P.read_publication(raw, read_object=read_object, page_properties=page_properties)
    return [o for ch in r["publication"]["chapters"] for pg in ch["pages"] for o in pg["objects"]]


def yellow_box(image):
    _, _, rows = image
    pts = [(x, y) for y, row in enumerate(rows) for x, px in enumerate(row)
           if px[0] > 200 and px[1] > 200 and px[2] < 80]
    if not pts:
        return None
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


class RoundTrip(unittest.TestCase):
    def test_levels_and_text_fields(self):
        for version in (0x05000030, 0x05000040, 0x05000110):
            with self.subTest(version=hex(version)):
                text = T.text_object(2, "Caption", "Hello", (10, 20, 200, 90),
                                     visible=0, show_delay=250, pass_through=0, drag=1, return_time=500,
                                     layer=3, preload=[{"number": 7}], keep_state=1)
                text.props["text"].update({"input_flags": 1, "variable": "answer", "max_length": 12,
                                           "cues": [(1, 100), (2, 200)], "links": [5],
                                           "default_style": {"font": "DejaVu Sans", "half_points": 24,
                                                             "colour": 0x00FFFF, "alignment": 2},
                                           "pictures": [({"number": 3}, "pic")] if version >= 0x05000039 else []})
                raw = P.write_publication(one_page([O.script(1, "var x = 1;"), text], version),
                                          write_object=O.write_any)
                script, got = objects_of(raw)
                self.assertEqual(script["props"]["script"], "var x = 1;")
                p = got["props"]
                self.assertEqual(got["name"], "Caption")
                self.assertEqual((p["rect"], p["visible"], p["show_delay"]), ((10, 20, 200, 90), 0, 250))
                self.assertEqual((p["pass_through"], p["drag"], p["return_time"], p["layer"]), (0, 1, 500, 3))
                self.assertEqual(p["preload"][0]["number"], 7)
                t = p["text"]
                self.assertEqual(t["variable"], "answer")
                self.assertEqual(t["cues"], [(1, 100), (2, 200)])
                self.assertEqual(t["links"], [5])
                self.assertEqual(t["default_style"]["half_points"], 24)
                self.assertEqual(t["default_style"]["alignment"], 2)
                self.assertIn("Hello", t["content"])

    def test_refusals(self):
        # a text record whose text image identifier is missing is refused
        from cleanroom.container import Folder, FolderReader
        sets = Folder()
        sets.add(c.tag("ADDR"))
        with self.assertRaisesRegex(FormatError, "keyless entry text image identifier"):
            T.r_player_text_props(FolderReader(sets.to_bytes()), c.DEFAULT_VERSION)
        # a style whose font name runs past the record
        f = Folder()
        f.w.u32(0x20).u32(0).u32(99).raw(b"abc")
        with self.assertRaisesRegex(FormatError, "font name length 99"):
            T.r_style(FolderReader(f.to_bytes()).d, c.DEFAULT_VERSION)


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class PlayedByThePlayer(unittest.TestCase):
    def test_script_definition_runs_its_script(self):
        raw = P.write_publication(one_page([O.script(1, 'Debug.trace("started\\n");')]),
                                  write_object=O.write_any)
        run = run_player(raw, ["500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "started\n")

    # The text object's properties as the formats give them (no record of
    # their own around the text image identifier) are not read by the
    # player: the object is dropped ("'Caption' is not defined") and nothing
    # is drawn. The player's reading is being mended.
    @unittest.expectedFailure
    def test_text_object_is_present_and_drawn_in_its_rectangle(self):
        script = O.script(1, 'Debug.trace("len=" + Caption.GetTextLength() + "\\n");')
        text = T.text_object(2, "Caption", "Hello world", (40, 30, 300, 120))
        run = run_player(P.write_publication(one_page([text, script]), write_object=O.write_any),
                         ["500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "len=11\n")
        box = yellow_box(run.image(len(run.frames) - 1))
        self.assertIsNotNone(box, "no text was drawn")
        self.assertGreaterEqual(box[0], 40)
        self.assertGreaterEqual(box[1], 30)
        self.assertLess(box[2], 300)
        self.assertLess(box[3], 120)

    @unittest.expectedFailure
    def test_hidden_text_shows_after_its_delay(self):
        text = T.text_object(2, "Caption", "Later", (40, 30, 300, 120), visible=0, show_delay=300)
        run = run_player(P.write_publication(one_page([text]), write_object=O.write_any), ["1000 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        before = [i for i, f in enumerate(run.frames) if f[0] < 300]
        self.assertTrue(before, "no frame before the delay")
        self.assertIsNone(yellow_box(run.image(before[-1])))
        self.assertIsNotNone(yellow_box(run.image(len(run.frames) - 1)), "the text never showed")
        self.assertGreaterEqual(run.frames[-1][0], 300)


def demo():
    found = [f for f in writer_made() if os.path.basename(f) == "demo.plx"]
    if not found:
        raise unittest.SkipTest("the demo publication is not built")
    with open(found[0], "rb") as f:
        return f.read()


class WriterMadeObjects(unittest.TestCase):
    def test_script_definitions(self):
        def only_scripts(rec, code, v):
            return O.read_any(rec, code, v) if code[:2] == O.SCRIPT_DEFINITION else {"code": code}
        scripts = [o for o in objects_of(demo(), only_scripts, page_properties=False)
                   if o["code"][:2] == O.SCRIPT_DEFINITION]
        self.assertTrue(scripts)
        for s in scripts:
            self.assertTrue(s["props"]["script"].strip(), s)
            self.assertFalse(s["props"]["use_file"])

    def test_text_objects_differ_only_by_the_extra_record(self):
        def unwrapped(set_rec, v):
            extra = set_rec.next(None, "extra record")
            p = T.r_player_text_props(extra, v)
            extra.finish("extra record")
            return p

        def only_texts(rec, code, v):
            if code[:2] != (1, 4):
                return {"code": code}
            return O.r_object(rec, code, v, unwrapped)
        texts = [o for o in objects_of(demo(), only_texts, page_properties=False) if o["code"][:2] == (1, 4)]
        self.assertTrue(texts)
        for t in texts:
            self.assertTrue(t["props"]["text"]["content"].startswith("{\\rtf"), t["props"]["text"]["content"][:20])

    # The writer wraps the text object's properties in one more keyless
    # record than the formats give; its text image identifier is then that
    # record. The writer's layout is being mended.
    @unittest.expectedFailure
    def test_text_objects(self):
        def only_texts(rec, code, v):
            if code[:2] != (1, 4):
                return {"code": code}
            try:
                return O.read_any(rec, code, v)
            except c.NotModelled:
                return {"code": code, "appearances": True}
        texts = [o for o in objects_of(demo(), only_texts, page_properties=False) if o["code"][:2] == (1, 4)]
        self.assertTrue(texts)
        self.assertTrue(all("props" in t or t.get("appearances") for t in texts))


if __name__ == "__main__":
    unittest.main()
