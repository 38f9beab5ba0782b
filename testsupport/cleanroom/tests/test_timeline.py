"""Sequence tracks, timelines and display data: the independent writer and
reader agree, the reader takes tools/plxwrite's records, and a sequence
written here plays its tracks in the player."""

import unittest

from cleanroom import appearance as A
from cleanroom import container as C
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom import timeline as T
from cleanroom.recordio import Folder, Rec
from cleanroom.run import run_player

from cleanroom.tests import plxwrite_run

V = 0x05000200


def trace(text):
    return {"kind": "script", "text": 'Debug.trace("%s")' % text}


class IndependentRoundTrip(unittest.TestCase):
    def test_tracks_and_timeline(self):
        holder = Rec(b"", children=[
            T.encode_track([(0, trace("a")), (250, {"kind": "delay", "delay": 9})], V),
            T.encode_track([], V),
            T.encode_track([(5, trace("b"))], V),
            T.encode_timeline([{"code": (1, 3, 7), "extra": 2, "name": "pic", "placements": [
                {"kind": 0, "frame": 3, "value": 1.5, "display": {"angle": 0.5, "x": 10.0, "flags": 0x21}},
                {"kind": 1, "frame": 9}]}])])
        f = Folder(holder.encode(), version=V)
        one, empty, two = T.read_track(f), T.read_track(f), T.read_track(f)
        timeline = T.read_timeline(f)
        self.assertEqual(f.issues, [])
        self.assertEqual([t for t, _ in one], [0, 250])
        self.assertEqual(one[1][1]["delay"], 9)
        self.assertEqual(empty, [])
        self.assertEqual(two, [(5, {"kind": "script", "text": 'Debug.trace("b")'})])
        inst = timeline[0]
        self.assertEqual((inst["code"], inst["extra"], inst["name"]), ((1, 3, 7), 2, "pic"))
        self.assertEqual([(p["kind"], p["frame"]) for p in inst["placements"]], [(0, 3), (1, 9)])
        self.assertEqual(inst["placements"][0]["display"]["x"], 10.0)
        self.assertEqual(inst["placements"][1]["display"]["blur_mode"], 1)

    def test_display_data_without_its_blur_fields(self):
        rec = T.encode_display_data({"flags": 1})
        rec.data = rec.data[:-12]
        f = Folder(Rec(b"", children=[rec]).encode(), version=V)
        d = T.read_display_data(f)
        self.assertEqual((d["blur_x"], d["blur_y"], d["blur_mode"]), (0, 0, 1))
        self.assertEqual(len([i for i in f.issues if "missing" in i]), 3)


class PlxwriteReadBack(unittest.TestCase):
    def test_tracks_and_timeline(self):
        raw = plxwrite_run.write("""container plain version 0x05000200
folder 1
  track
    time 0
    time 250
    scriptaction 3/48/0
      text "a"
    delay 3/49/0
      delay 9
  track
    time 5
    scriptaction 3/48/0
      text "b"
  timeline
    instance
      code 1/3/7
      extra 2
      name "pic"
      placement
        kind 0
        frame 3
        value 1.5
        display
          angle 0.5
          scalex 2.0
          transparency 40
          x 10.0
          y 20.0
          flags 0x61
      placement
        kind 1
        frame 9
""")
        cr = C.ContainerReader(raw)
        f = Folder(cr.content(1), version=cr.version)
        one, two, timeline = T.read_track(f), T.read_track(f), T.read_timeline(f)
        self.assertEqual(f.issues, [])
        self.assertEqual([(t, a["kind"]) for t, a in one], [(0, "script"), (250, "delay")])
        self.assertEqual(two[0][1]["text"], "b")
        p = timeline[0]["placements"]
        self.assertEqual((p[0]["frame"], p[0]["value"], p[1]["kind"]), (3, 1.5, 1))
        self.assertEqual({k: p[0]["display"][k] for k in ("angle", "scale_x", "transparency", "x", "y", "flags")},
                         {"angle": 0.5, "scale_x": 2.0, "transparency": 40, "x": 10.0, "y": 20.0, "flags": 0x61})


def writer(parent, obj, version):
    if obj.code[:2] == T.SEQUENCE:
        return T.write_sequence(parent, obj, version)
    return A.write_image_object(parent, obj, version)


class Played(unittest.TestCase):
    def test_sequence_plays_its_tracks_in_time_order(self):
        # Two tracks on one clock, played twice (repeat 1); the second pass
        # ends with a goto whose time shows in the frames.
        goto = {"kind": "goto", "target": (0, 0, 1), "action": 101, "second": (0, 0, 0), "dest": (0, 4, 2)}
        seq = O.PlacedObject((0, 12, 3), "seq", {"repeat": 1, "auto_start": 1, "tracks": [
            [(0, trace("a0")), (300, trace("a300"))],
            [(100, trace("b100")), (200, trace("b200"))]]})
        once = O.PlacedObject((0, 12, 4), "once", {"repeat": 0, "auto_start": 1, "tracks": [[(700, goto)]]})
        pages = [P.Page(1, "One", {"background": 0x0000FF, "rect": (0, 0, 320, 200)}, objects=[seq, once]),
                 P.Page(2, "Two", {"background": 0xFF0000, "rect": (0, 0, 320, 200)})]
        pub = P.Publication(props={"title": "Clean", "width": 320, "height": 200, "window_flags": 0x42},
                            version=0x05000050,
                            chapters=[P.Chapter(1, {"title": "Ch", "page_width": 320, "page_height": 200},
                                                pages=pages)])
        run = run_player(P.write_publication(pub, write_object=writer), ["1500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "a0b100b200a300" * 2)
        blue = [f[0] for i, f in enumerate(run.frames) if run.pixel(i, 5, 5) == (0, 0, 255)]
        self.assertTrue(blue)
        self.assertGreaterEqual(blue[0], 700)
        self.assertLess(blue[0], 800)


if __name__ == "__main__":
    unittest.main()


class PlayedMovie(unittest.TestCase):
    def test_movie_moves_its_child_by_the_timeline(self):
        box = O.PlacedObject((1, 3, 6), "box", {"rect": (10, 10, 40, 40), "looks": [{"id": 1, "parent": 0, "elements": [
            {"element": "background", "type": 1, "colours": [0x00FF00]}]}]})
        movie = O.PlacedObject((1, 35, 5), "movie", {
            "rect": (0, 0, 320, 200), "rate": 25, "auto_play": 1, "loop": 0, "timeline": [
                {"code": (1, 3, 6), "placements": [
                    {"kind": 0, "frame": 0, "display": {"x": 0.0, "flags": 0x20}},
                    {"kind": 0, "frame": 10, "display": {"x": 100.0, "y": 50.0, "flags": 0x60}}]}]},
            children=[box])

        def write(parent, obj, version):
            return T.write_movie(parent, obj, version) if obj.code[:2] == T.MOVIE else writer(parent, obj, version)

        pub = P.one_grey_page([movie])
        run = run_player(P.write_publication(pub, write_object=write), ["800 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        at = {f[0]: i for i, f in enumerate(run.frames)}
        green = (0, 255, 0)
        self.assertIn(200, at)
        self.assertIn(400, at)
        self.assertEqual(run.pixel(at[0], 25, 25), green)       # frame 0: where it was placed
        self.assertEqual(run.pixel(at[200], 75, 50), green)     # frame 5: halfway
        self.assertNotEqual(run.pixel(at[200], 25, 25), green)
        self.assertEqual(run.pixel(at[400], 125, 75), green)    # frame 10: 100 right, 50 down
        # frames follow the rate: one every 40 ms
        self.assertEqual(sorted(at)[:5], [0, 40, 80, 120, 160])
