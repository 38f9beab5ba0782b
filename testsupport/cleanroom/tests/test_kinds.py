"""The independent reading of the image, button, frame, sequence and sound
objects: round trip, and the stored fields as the player's scripts see them."""

import os
import unittest

from cleanroom import common as c
from cleanroom import kinds as K
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom.run import run_player, player_path
from cleanroom.tests.test_text_objects import one_page, objects_of


def probe(objects, script, events=("500 quit",)):
    raw = P.write_publication(one_page(list(objects) + [O.script(99, script)]), write_object=O.write_any)
    run = run_player(raw, list(events))
    return run


class RoundTrip(unittest.TestCase):
    def test_kinds(self):
        objs = [
            O.PlacedObject((1, 3, 2), "Pic", {"rect": (1, 2, 3, 4), "drop_target": 1, "capacity": 3,
                                              "accepted": [(1, 2, 3)]}),
            O.PlacedObject((1, 2, 3), "Radio", {"button_kind": 2, "radio_group": 4, "variable": "v",
                                                "indicator_side": 1}),
            O.PlacedObject((1, 15, 4), "Question", {"question": {"type": 2, "answers": [
                {"value": 1.5, "correct": 1, "text": "yes"}], "attempts": 3}}),
            O.PlacedObject((0, 12, 5), "Seq", {"repeat": -1, "auto_start": 0, "code": (1, 2, 3)}),
            O.PlacedObject((2, 0, 6), "Wave", {"flags": 0x22, "volume": 50, "channel": 2,
                                               "resource": {"name": "a.wav", "type": 5}}),
            O.PlacedObject((2, 1, 7), "Midi", {"resource": {"name": "a.mid", "type": 8}}),
            O.PlacedObject((2, 2, 8), "CD", {"start": 2, "end": 3}),
        ]
        for version in (0x05000050, 0x05000110):
            with self.subTest(version=hex(version)):
                got = {o["name"]: o["props"] for o in objects_of(
                    P.write_publication(one_page(objs, version), write_object=O.write_any))}
                self.assertEqual(got["Pic"]["accepted"], [(1, 2, 3)])
                self.assertEqual(got["Pic"]["capacity"], 3)
                self.assertEqual((got["Radio"]["radio_group"], got["Radio"]["variable"]), (4, "v"))
                if version > K.V_OWNER_OPTIONS:
                    self.assertEqual(got["Question"]["question"]["answers"][0]["text"], "yes")
                else:
                    self.assertNotIn("question", got["Question"])
                self.assertEqual((got["Seq"]["repeat"], got["Seq"]["code"]), (-1, (1, 2, 3)))
                self.assertEqual((got["Wave"]["volume"], got["Wave"]["channel"]), (50, 2))
                self.assertEqual(got["Midi"]["resource"]["name"], "a.mid")
                self.assertEqual((got["CD"]["start"], got["CD"]["end"]), (2, 3))


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class PlayedByThePlayer(unittest.TestCase):
    def trace_of(self, objects, expression):
        run = probe(objects, 'Debug.trace("" + %s + "\\n");' % expression)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertNotIn("Errors", run.trace)
        return run.trace.strip()

    def test_active_level_fields(self):
        pic = O.PlacedObject((1, 3, 2), "Pic", {"rect": (10, 20, 110, 70), "layer": 5})
        hidden = O.PlacedObject((1, 3, 3), "Hidden", {"rect": (0, 0, 30, 40), "visible": 0,
                                                      "starts_disabled": 1})
        # positions are the centre of the design rectangle
        self.assertEqual(self.trace_of([pic, hidden], 'Pic.GetXPosition() + "," + Pic.GetYPosition() + "," + '
                                       'Pic.GetWidth() + "," + Pic.GetHeight() + "," + Pic.GetLayer() + "," + '
                                       'Pic.IsShowing() + "," + Pic.IsEnabled()'),
                         "60,45,100,50,5,true,true")
        self.assertEqual(self.trace_of([pic, hidden], 'Hidden.IsShowing() + "," + Hidden.IsEnabled() + "," + '
                                       'Hidden.GetWidth()'), "false,false,30")

    def test_button_fields(self):
        down = O.PlacedObject((1, 2, 3), "Down", {"rect": (0, 0, 50, 20), "button_kind": 1, "initially_down": 1})
        up = O.PlacedObject((1, 2, 4), "Up", {"rect": (0, 30, 50, 50), "button_kind": 1})
        self.assertEqual(self.trace_of([down, up], 'Down.GetState() + "," + Up.GetState()'), "true,false")

    def test_frames_of_every_class(self):
        objs = [O.PlacedObject((1, cls, 10 + cls), "F%d" % cls, {"rect": (0, 0, 10 * cls, 10)})
                for cls in (1, 13, 14, 15)]
        self.assertEqual(self.trace_of(objs, 'F1.GetWidth() + "," + F13.GetWidth() + "," + F14.GetWidth() + '
                                       '"," + F15.GetWidth()'), "10,130,140,150")

    def test_children_of_a_frame(self):
        child = O.PlacedObject((1, 3, 21), "Inner", {"rect": (5, 5, 25, 15)})
        box = O.PlacedObject((1, 1, 20), "Box", {"rect": (100, 100, 200, 200)}, children=[child])
        self.assertEqual(self.trace_of([box], 'Inner.GetWidth() + "," + Box.GetWidth()'), "20,100")

    def test_sequence_is_present(self):
        seq = O.PlacedObject((0, 12, 5), "Seq", {"repeat": 2})
        self.assertEqual(self.trace_of([seq], 'typeof FindChild("Seq")'), "object")


class WriterMadeObjects(unittest.TestCase):
    def test_demo_publications_read_strictly(self):
        from cleanroom.tests.test_publication import writer_made
        files = [f for f in writer_made() if os.path.basename(f) in ("demo.plx", "pictures.plx")]
        if not files:
            self.skipTest("the demo publications are not built")
        for path in files:
            with open(path, "rb") as f:
                raw = f.read()
            seen = []

            def read(rec, code, v):
                try:
                    obj = O.read_any(rec, code, v)
                except c.NotModelled:
                    return {"code": code, "unmodelled": True}
                except c.FormatError as e:
                    # text objects carry the writer's extra record (see the
                    # text object tests); everything else must read
                    self.assertRegex(str(e), r"\(1, 4, \d+\)/property sets/text image identifier", path)
                    return {"code": code, "text_difference": True}
                seen.append(obj)
                return obj
            r = P.read_publication(raw, read_object=read)
            with self.subTest(os.path.basename(path)):
                self.assertTrue(seen)
                kinds = {o["code"][:2] for o in seen}
                self.assertTrue(kinds & {K.IMAGE, (1, 1)}, kinds)


if __name__ == "__main__":
    unittest.main()
