"""The independent reading of the image, button, frame, sequence and sound
objects: round trip, and the stored fields as the player's scripts see them."""

import os
import unittest

from cleanroom import common as c
from cleanroom import kinds as K
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom.container import Folder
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
            O.PlacedObject((0, 12, 5), "Seq", {"repeat": -1, "auto_start": 0, "code": (1, 2, 3), "tracks": [
                [(0, K.w_script_action("a()")), (250, K.w_script_action("b()"))], []]}),
            O.PlacedObject((2, 0, 6), "Wave", {"flags": 0x22, "volume": 50, "channel": 2,
                                               "resource": {"name": "a.wav", "type": 5}}),
            O.PlacedObject((2, 1, 7), "Midi", {"resource": {"name": "a.mid", "type": 8}}),
            O.PlacedObject((2, 2, 8), "CD", {"start": 2, "end": 3}),
            O.PlacedObject((1, 8, 9), "Show", {"slides": [(500, {"name": "a.png", "type": 2}),
                                                          (700, {"number": 4, "type": 20})],
                                               "request": {"mode": 2, "palette": 7}, "request_last": 9}),
            O.PlacedObject((0, 14, 10), "List", {"listed": [(1, 3, 2), (1, 2, 3)]}),
            O.PlacedObject((1, 16, 11), "Bar", {"vertical": 0, "thumb": (1, 2, 3), "extra": (1, 1, 1)}),
            O.PlacedObject((1, 30, 12), "Set", {"auto_play": 1, "interval": 250, "loop": 1}),
            O.PlacedObject((1, 17, 13), "Web", {"page": {"name": "index.html", "type": 1}, "text": "t"}),
            O.PlacedObject((1, 12, 14), "Pano", {"panorama_flags": 0x20, "file": {"name": "p.mov"}}),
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
                self.assertEqual([[(t, a["script"]) for t, a in tr] for tr in got["Seq"]["tracks"]],
                                 [[(0, "a()"), (250, "b()")], []])
                self.assertEqual((got["Wave"]["volume"], got["Wave"]["channel"]), (50, 2))
                self.assertEqual(got["Midi"]["resource"]["name"], "a.mid")
                self.assertEqual((got["CD"]["start"], got["CD"]["end"]), (2, 3))
                self.assertEqual([d for d, _ in got["Show"]["slides"]], [500, 700])
                self.assertEqual(got["Show"]["slides"][1][1]["number"], 4)
                self.assertEqual((got["Show"]["request"]["palette"], got["Show"]["request_last"]), (7, 9))
                self.assertEqual(got["List"]["listed"], [(1, 3, 2), (1, 2, 3)])
                self.assertEqual((got["Bar"]["vertical"], got["Bar"]["thumb"], got["Bar"]["extra"]),
                                 (0, (1, 2, 3), (1, 1, 1)))
                self.assertEqual((got["Set"]["interval"], got["Set"]["loop"]), (250, 1))
                self.assertEqual((got["Web"]["page"]["name"], got["Web"]["text"]), ("index.html", "t"))
                self.assertEqual(got["Pano"]["file"]["name"], "p.mov")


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

    def test_structural_kinds(self):
        pic = O.PlacedObject((1, 3, 2), "Pic", {"rect": (10, 20, 110, 70)})
        pic2 = O.PlacedObject((1, 3, 3), "Pic2", {"rect": (10, 20, 110, 70)})
        lst = O.PlacedObject((0, 14, 4), "List", {"listed": [(1, 3, 3), (1, 3, 2)]})
        bar = O.PlacedObject((1, 16, 5), "Bar", {"rect": (300, 0, 316, 200)})
        frames = O.PlacedObject((1, 18, 6), "Set", {"rect": (0, 0, 100, 90)}, children=[
            O.PlacedObject((1, 1, 7), "F1", {"rect": (0, 0, 100, 90)}),
            O.PlacedObject((1, 1, 8), "F2", {"rect": (0, 0, 100, 90)})])
        pano = O.PlacedObject((1, 12, 10), "Pano", {"rect": (0, 0, 50, 40), "visible": 0})
        show = O.PlacedObject((1, 8, 11), "Show", {"rect": (0, 0, 60, 50)})
        objs = [pic, pic2, lst, bar, frames, pano, show]
        # the frame set makes its last child current
        self.assertEqual(self.trace_of(objs, 'List.FindObjectPosition(Pic) + "," + List.FindObjectPosition(Pic2)'
                                       ' + "," + Bar.GetWidth() + "," + Set.GetHeight() + "," + F1.IsShowing()'
                                       ' + "," + F2.IsShowing() + "," + Pano.IsShowing() + "," + Pano.GetWidth()'
                                       ' + "," + Show.GetWidth()'),
                         "1,0,16,90,false,true,false,50,60")

    def test_reading_frames_decide_what_is_read(self):
        # Each kind written with and without the unnamed properties record
        # around its fields: only the stored layout gives back the width.
        def unframed(writer):
            def write(f, p, v):
                scratch = Folder()
                writer(scratch, p, v)
                frame = scratch.entries[0][1]
                f.w.raw(frame.own_data())
                f.entries.extend(frame.entries)
            return write

        def framed(writer):
            return lambda f, p, v: writer(f.add(None), p, v)

        cases = [("image", (1, 3), unframed(K.w_image)), ("frame", (1, 1), unframed(K.w_frame)),
                 ("scroll bar", (1, 16), framed(K.w_scroll_bar)),
                 ("panorama", (1, 12), unframed(K.w_panorama))]
        for label, kc, other in cases:
            with self.subTest(label):
                obj = O.PlacedObject(kc + (5,), "Obj", {"rect": (0, 0, 37, 20)})
                self.assertEqual(self.trace_of([obj], "Obj.GetWidth()"), "37")
                saved = O.WRITERS[kc]
                O.WRITERS[kc] = other
                try:
                    run = probe([obj], 'Debug.trace("" + Obj.GetWidth() + "\\n");')
                finally:
                    O.WRITERS[kc] = saved
                self.assertNotEqual(run.trace.strip(), "37")

    # The browser's Part reads "the base properties, then these fields", as
    # the sound objects' Part does; kinds' properties open the object's
    # unnamed properties record. The player reads the browser's fields
    # without that record (and the sound objects' with it): a browser stored
    # this way shows no width and the wrong visibility.
    @unittest.expectedFailure
    def test_browser_fields(self):
        web = O.PlacedObject((1, 17, 9), "Web", {"rect": (0, 0, 50, 40), "visible": 0})
        self.assertEqual(self.trace_of([web], 'Web.GetWidth() + "," + Web.IsShowing()'), "50,false")

    # The sequence's Part reads its fields (and tracks) "first ... and only
    # then the object's base properties", saying nothing of a record of its
    # own; kinds' properties open the object's unnamed properties record.
    # The player reads the sequence without it, and a sequence stored with
    # it makes the player exit with status 1 and nothing on standard error.
    @unittest.expectedFailure
    def test_sequence_runs_its_track(self):
        seq = O.PlacedObject((0, 12, 5), "Seq", {"auto_start": 1, "tracks": [
            [(0, K.w_script_action('Debug.trace("track ran\\n");'))]]})
        run = run_player(P.write_publication(one_page([seq]), write_object=O.write_any), ["500 quit"])
        if run.status:
            self.assertTrue(run.stderr.strip(), "a failed load says nothing")
        self.assertEqual((run.status, run.trace), (0, "track ran\n"))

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
