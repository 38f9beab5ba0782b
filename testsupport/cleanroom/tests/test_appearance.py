"""Looks, elements and transitions: the independent writer and reader agree,
the reader takes tools/plxwrite's records, and the player draws what the
independent writer's looks say."""

import unittest

from cleanroom import appearance as A
from cleanroom import container as C
from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom.recordio import Folder, Rec
from cleanroom.run import run_player

from cleanroom.tests import plxwrite_run

RED, GREEN, BLUE = 0x0000FF, 0x00FF00, 0xFF0000  # stored as 0x00BBGGRR
V = 0x05000200

EVERY_ELEMENT = [
    {"element": "background", "type": 1, "shape": 9, "transparency": 20, "colours": [GREEN]},
    {"element": "background", "type": 3, "shape": 4, "colours": [RED, GREEN, BLUE], "positions": [0, 100, 255],
     "angle": 45, "twist": 0.5, "bands": 3, "start": 2.0, "cx": 25.0, "cy": 75.0, "gradient": 1},
    {"element": "border", "style": 100, "width": 2, "second": 1, "colour": 0x010203, "second_colour": 0x040506,
     "bevel": 90, "shape": {}, "flag": 1, "pen_marker": 1, "pen": {"kind": 1, "blob": b"pen!"}, "edges": 5},
    {"element": "image", "image": {"number": 4, "type": 2}, "src_left": 1, "src_top": 2, "src_right": 3,
     "src_bottom": 4, "placement": 2, "transparency_mode": 1, "transparent_colour": 0xFF00FF, "variant": 0,
     "tolerance": 9, "last_word": 3},
    {"element": "modifier", "pairs": [{"bit": 1, "look": 2}, {"bit": 2, "look": 3}]},
    {"element": "texture", "image": {"name": "t.png", "number": -1}, "flag": 0, "depth": 7, "invert": 1},
    {"element": "alpha", "kind": 3, "start": 10, "end": 200, "flag": 1},
    {"element": "alpha", "kind": 100, "source": {"number": 6}, "flag": 0},
    {"element": "face", "edge_flag": 0, "face": 1, "second": 2, "edge_colour": 3, "width": 4, "alpha": 5, "kind": 2},
    {"element": "shadow", "kind": 2, "colour": 7, "distance": 6, "direction": 3, "transparency": 40, "softness": 4},
    {"element": "flare", "colour": 8, "size": 4, "transparency": 60, "softness": 2},
    {"element": "blur", "h": 1, "v": 2, "passes": 3},
    {"element": "transparency", "level": 77},
    {"element": "rotate", "angle": 0.25},
    {"element": "shear", "x": 5, "y": -6},
    {"element": "stretch", "x": 1500, "y": 500},
    {"element": "deform", "x": 7, "y": 8},
    {"element": "subobjects", "hide_unlisted": 0, "children": [{"code": (1, 3, 4), "shown": 1}]},
]


class IndependentRoundTrip(unittest.TestCase):
    def test_every_element(self):
        look = {"id": 3, "parent": 1, "elements": EVERY_ELEMENT}
        f = Folder(Rec(b"", children=[A.encode_look(look, V)]).encode(), version=V)
        got = A.read_look(f)
        self.assertEqual(f.issues, [])
        self.assertEqual((got["id"], got["parent"]), (3, 1))
        for want, have in zip(EVERY_ELEMENT, got["elements"]):
            for k, v in want.items():
                if isinstance(v, dict):
                    for kk, vv in v.items():
                        self.assertEqual(have[k][kk], vv, (want["element"], k, kk))
                else:
                    self.assertEqual(have[k], v, (want["element"], k))

    def test_old_forms(self):
        # Rotation in whole degrees before 0x5000012, a presence byte for the
        # transparency before 0x5000021, solid fills stored without a shape.
        old = 0x05000010
        rec = Rec(b"", children=[A.encode_look({"id": 1, "elements": [
            {"element": "rotate", "degrees": 90}, {"element": "transparency", "present": 1, "level": 5},
            {"element": "background", "type": 1, "colours": [RED], "positions": [0]}]}, old)])
        f = Folder(rec.encode(), version=old)
        els = A.read_look(f)["elements"]
        self.assertEqual(f.issues, [])
        self.assertEqual(els[0]["degrees"], 90)
        self.assertEqual(els[1]["level"], 5)
        self.assertEqual((els[2]["colours"], els[2]["angle"]), ([RED], -1))

    def test_a_short_shadow_takes_the_softness_fallback(self):
        short = Rec(A._key(44)).u8(2).u32(0).i16(3).u8(1).i16(30)
        look_rec = Rec(A._key(34), children=[short]).i32(1).i32(0)
        f = Folder(Rec(b"", children=[look_rec]).encode(), version=V)
        el = A.read_look(f)["elements"][0]
        self.assertEqual((el["transparency"], el["softness"]), (30, 50))

    def test_an_element_cut_short_is_left_out(self):
        look_rec = Rec(A._key(34), children=[Rec(A._key(36)).u8(1).i16(2),
                                             A.encode_element(solid(GREEN), V)]).i32(1).i32(0)
        f = Folder(Rec(b"", children=[look_rec]).encode(), version=V)
        self.assertEqual([e["element"] for e in A.read_look(f)["elements"]], ["background"])
        self.assertTrue(any("left out" in i for i in f.issues))

    def test_transitions(self):
        block = A.encode_block({"block": "reveal", "left": 1, "top": 2, "right": 3, "bottom": 4, "start": 0, "end": 500})
        t = A.encode_transitions({0: {"duration": 700, "blocking": 0, "curve": 3, "blocks": [block]},
                                  1: {"duration": 300}}, V)
        f = Folder(Rec(b"", children=[t]).encode(), version=V)
        got = A.read_transitions(f)
        self.assertEqual(f.issues, [])
        self.assertEqual((got[0]["duration"], got[0]["blocking"], got[0]["curve"]), (700, 0, 3))
        self.assertEqual(got[0]["block_codes"], [(3, 67)])
        self.assertEqual(got[0]["blocks"][0]["end"], 500)
        self.assertEqual(got[1]["duration"], 300)


class PlxwriteReadBack(unittest.TestCase):
    def test_elements(self):
        raw = plxwrite_run.write("""container plain version 0x05000200
folder 1
  appearance
    id 2
    parent 1
    background
      type 1
      shape 9
      transparency 20
      count 2
    border
      style 100
      width 2
      second 1
      colour 0x010203
      edges 5
    texture
      imageflag 0
      depth 7
      invert 1
    alpha
      kind 3
      levels 10 200
      flag 1
    face
      edgeflag 0
      face 0x102030
      secondcolour 0x405060
      edgecolour 0x708090
      width 3
      alpha 99
      kind 2
    shadow
      kind 2
      colour 0x0A0B0C
      distance 6
      direction 3
      transparency 40
      softness 4
    flare
      colour 0x123456
      size 4
      transparency 60
      softness 2
    blur
      amounts 1 2
      passes 3
    transparency
      level 77
    rotate
      angle 0.25
    shear
      values 5 -6
    stretch
      values 1500 500
    deform
      values 7 8
    subobjects
      hideunlisted 0
      child 1/3/4 1
      child 1/3/5 0
""")
        cr = C.ContainerReader(raw)
        f = Folder(cr.content(1), version=cr.version)
        look = A.read_look(f)
        self.assertEqual(f.issues, [])
        self.assertEqual((look["id"], look["parent"]), (2, 1))
        want = [
            {"element": "background", "type": 1, "shape": 9, "transparency": 20},
            {"element": "border", "style": 100, "width": 2, "second": 1, "colour": 0x010203, "edges": 5},
            {"element": "texture", "flag": 0, "depth": 7, "invert": 1},
            {"element": "alpha", "kind": 3, "start": 10, "end": 200, "flag": 1},
            {"element": "face", "edge_flag": 0, "face": 0x102030, "second": 0x405060, "edge_colour": 0x708090,
             "width": 3, "alpha": 99, "kind": 2},
            {"element": "shadow", "kind": 2, "colour": 0x0A0B0C, "distance": 6, "direction": 3,
             "transparency": 40, "softness": 4},
            {"element": "flare", "colour": 0x123456, "size": 4, "transparency": 60, "softness": 2},
            {"element": "blur", "h": 1, "v": 2, "passes": 3},
            {"element": "transparency", "level": 77},
            {"element": "rotate", "angle": 0.25},
            {"element": "shear", "x": 5, "y": -6},
            {"element": "stretch", "x": 1500, "y": 500},
            {"element": "deform", "x": 7, "y": 8},
            {"element": "subobjects", "hide_unlisted": 0,
             "children": [{"code": (1, 3, 4), "shown": 1}, {"code": (1, 3, 5), "shown": 0}]},
        ]
        self.assertEqual(len(look["elements"]), len(want))
        for w, have in zip(want, look["elements"]):
            self.assertEqual({k: have.get(k) for k in w}, w)

    def test_transitions(self):
        raw = plxwrite_run.write("""container plain version 0x05000200
folder 1
  transitions
    transition 0
      duration 500
      blocking 0
      curve 2
      revealblock
        rect 1 2 3 4
        times 0 500
    transition 1
      duration 250
""")
        cr = C.ContainerReader(raw)
        f = Folder(cr.content(1), version=cr.version)
        got = A.read_transitions(f)
        self.assertEqual(f.issues, [])
        self.assertEqual(sorted(got), [0, 1])
        self.assertEqual((got[0]["duration"], got[0]["blocking"], got[0]["curve"]), (500, 0, 2))
        self.assertEqual(got[0]["block_codes"], [(3, 67)])
        block = got[0]["blocks"][0]
        self.assertEqual([block[k] for k in ("left", "top", "right", "bottom", "start", "end")], [1, 2, 3, 4, 0, 500])
        self.assertEqual(got[1]["duration"], 250)

    def test_every_block_kind(self):
        names = ["revealblock", "scrollblock", "zoomblock", "maskblock", "turnblock", "shapeblock", "blindblock",
                 "gridblock", "jigsawblock", "pixelblock", "angleblock", "slideblock", "curlblock"]
        lines = ["container plain version 0x05000200", "folder 1", "  transitions", "    transition 0"]
        for i, name in enumerate(names):
            lines += ["      " + name, "        rect %d 2 3 4" % i, "        times %d %d" % (10 * i, 10 * i + 5)]
        cr = C.ContainerReader(plxwrite_run.write("\n".join(lines) + "\n"))
        f = Folder(cr.content(1), version=cr.version)
        got = A.read_transitions(f)
        self.assertEqual(f.issues, [])
        blocks = got[0]["blocks"]
        self.assertEqual([b["block"] for b in blocks],
                         ["reveal", "scroll", "zoom", "gradientalpha", "simple3d", "shape", "blind", "block",
                          "jigsaw", "pixel", "scrollangle", "slide", "pagecurl"])
        self.assertEqual([(b["left"], b["start"], b["end"]) for b in blocks],
                         [(i, 10 * i, 10 * i + 5) for i in range(13)])
        # the new objects' values where the tool leaves them
        by = {b["block"]: b for b in blocks}
        self.assertEqual((by["blind"]["count"], by["block"]["columns"], by["pagecurl"]["angle"],
                          by["scrollangle"]["angle"], by["simple3d"]["view_a"]), (4, 10, 45.0, 45, 1.0))


def one_page(objects, version=0x05000050):
    page = P.Page(1, "One", {"background": RED, "rect": (0, 0, 320, 200)}, objects=objects)
    return P.Publication(props={"title": "Clean", "width": 320, "height": 200, "window_flags": 0x42},
                         version=version,
                         chapters=[P.Chapter(1, {"title": "Ch", "page_width": 320, "page_height": 200},
                                             pages=[page])])


def box(unique, rect, *looks):
    return O.PlacedObject((1, 3, unique), "box%d" % unique, {"rect": rect, "looks": list(looks)})


def look(id_, *elements, parent=0):
    return {"id": id_, "parent": parent, "elements": list(elements)}


def solid(colour, **kw):
    return dict({"element": "background", "type": 1, "colours": [colour]}, **kw)


class Played(unittest.TestCase):
    def play(self, objects, inputs=("600 quit",)):
        run = run_player(P.write_publication(one_page(objects), write_object=A.write_image_object), list(inputs))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertTrue(run.frames)
        return run

    def test_elements_take_effect(self):
        run = self.play([
            box(5, (10, 10, 60, 60), look(1, solid(GREEN), {"element": "border", "style": 1, "width": 3,
                                                            "second": 0, "colour": BLUE, "shape": {}, "flag": 0})),
            box(6, (70, 10, 120, 60), look(1, solid(GREEN), {"element": "transparency", "level": 128})),
            box(7, (130, 10, 180, 60), look(1, solid(GREEN, transparency=50))),
            box(8, (190, 10, 240, 60), look(1, solid(GREEN), {"element": "shadow", "kind": 1, "colour": 0,
                                                              "distance": 8, "direction": 2})),
            box(9, (10, 100, 60, 150), look(1, solid(GREEN), {"element": "modifier", "pairs": [{"bit": 1, "look": 2}]}),
                look(2, solid(BLUE), parent=1)),
            box(11, (200, 100, 220, 120), look(1, solid(GREEN), {"element": "stretch", "x": 2000, "y": 2000})),
        ], ["300 move 30 120", "600 quit"])
        before = max(i for i, f in enumerate(run.frames) if f[0] < 300)
        last = len(run.frames) - 1
        at = lambda x, y, i=before: run.pixel(i, x, y)
        self.assertEqual(at(30, 30), (0, 255, 0))          # the fill
        self.assertEqual(at(11, 11), (0, 0, 255))          # the border over it
        self.assertEqual(at(13, 13), (0, 255, 0))          # inside the 3-pixel border
        half = at(95, 35)                                  # look transparency 128 of 255
        self.assertTrue(all(abs(a - b) <= 2 for a, b in zip(half, (127, 128, 0))), half)
        fill = at(155, 35)                                 # the fill's own 50 % transparency
        self.assertTrue(all(abs(a - b) <= 2 for a, b in zip(fill, (128, 127, 0))), fill)
        self.assertEqual(at(245, 65), (0, 0, 0))           # shadow 8 pixels down-right
        self.assertEqual(at(250, 70), (255, 0, 0))
        self.assertEqual(at(30, 120), (0, 255, 0))         # base look 1 ...
        self.assertEqual(at(30, 120, last), (0, 0, 255))   # ... look 2 while the mouse is over it
        self.assertEqual(at(195, 95), (0, 255, 0))         # stretched to twice its size about its centre
        self.assertEqual(at(189, 89), (255, 0, 0))

    def test_an_element_cut_short_is_left_out(self):
        # A border cut short before its colour, then a fill: the fill draws.
        A_encode = A.encode_element

        def encode(e, version=V):
            if e.get("element") == "cut border":
                return Rec(A._key(36)).u8(1).i16(2)
            return A_encode(e, version)

        A.encode_element = encode
        try:
            run = self.play([box(5, (10, 10, 60, 60), look(1, {"element": "cut border"}, solid(GREEN)))])
        finally:
            A.encode_element = A_encode
        self.assertEqual(run.pixel(0, 30, 30), (0, 255, 0))
        self.assertEqual(run.pixel(0, 10, 10), (0, 255, 0))

    def test_rotate_element(self):
        # A square turned by 45 degrees about its centre: its corners are
        # empty, and it reaches out past the middle of each side.
        import math
        run = self.play([box(5, (100, 50, 200, 150), look(1, solid(GREEN),
                                                           {"element": "rotate", "angle": math.pi / 4}))])
        at = lambda x, y: run.pixel(0, x, y)
        self.assertEqual((at(102, 52), at(198, 148)), ((255, 0, 0), (255, 0, 0)))
        self.assertEqual((at(95, 100), at(150, 45), at(150, 100)), ((0, 255, 0),) * 3)

    def test_sub_object_element(self):
        # Look 2 (while the mouse is over the parent) hides the listed child
        # and, with unlisted children shown, shows the other.
        parent = box(5, (20, 20, 220, 120),
                     look(1, solid(GREEN), {"element": "modifier", "pairs": [{"bit": 1, "look": 2}]}),
                     look(2, solid(GREEN), {"element": "subobjects", "hide_unlisted": 0,
                                            "children": [{"code": (1, 3, 6), "shown": 0}]}))
        parent.children = [box(6, (10, 10, 40, 40), look(1, solid(BLUE))),
                           box(7, (50, 10, 80, 40), look(1, solid(BLUE)))]
        run = self.play([parent], ["300 move 150 100", "600 quit"])
        last = len(run.frames) - 1
        self.assertEqual((run.pixel(last, 45, 45), run.pixel(last, 85, 45)), ((0, 255, 0), (0, 0, 255)))

    def test_short_keys_are_read_too(self):
        # Written with 4-byte keys, the looks still draw.
        A.KEY_LENGTH = 4
        try:
            run = self.play([box(5, (10, 10, 60, 60), look(1, solid(GREEN)))])
        finally:
            A.KEY_LENGTH = 8
        self.assertEqual(run.pixel(0, 30, 30), (0, 255, 0))

    def test_show_transition(self):
        # A hidden box shown with a 400 ms reveal from the left: about half
        # of it at 200 ms, all of it at 400 ms; the list waits for it.
        for key_length in (8, 4):
            with self.subTest(key_length=key_length):
                A.KEY_LENGTH = key_length
                try:
                    reveal = A.encode_reveal({"start_rect": (0, 0, 0, 1000), "rect": (0, 0, 1000, 1000),
                                              "start": 0, "end": 1000})
                    box = O.PlacedObject((1, 3, 5), "box", {
                        "rect": (10, 10, 110, 60), "visible": 0, "looks": [look(1, solid(GREEN))],
                        "transitions": {0: {"duration": 400, "blocking": 0, "curve": 1, "blocks": [reveal]}},
                        "events": []})
                    page = P.Page(1, "One", {"background": RED, "rect": (0, 0, 320, 200), "events": [
                        {"name": "s", "triggers": [{"kind": "autostart"}], "actions": [
                            {"kind": "prolonged", "target": (1, 3, 5), "action": 12},
                            {"kind": "script", "text": 'Debug.trace("shown")'}]}]}, objects=[box])
                    pub = one_page([])
                    pub.chapters[0].pages = [page]
                    from cleanroom import events as E
                    run = run_player(E.write_publication_with_events(pub, write_object=A.write_image_object),
                                     ["800 quit"])
                finally:
                    A.KEY_LENGTH = 8
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(run.trace, "shown")
                at = {f[0]: i for i, f in enumerate(run.frames)}
                row = lambda t: [run.pixel(at[t], x, 35) == (0, 255, 0) for x in range(10, 110, 4)]
                self.assertFalse(any(row(0)))
                half = row(200)
                self.assertTrue(all(half[:11]) and not any(half[15:]), half)
                self.assertTrue(all(row(400)))

    def test_hide_transition(self):
        # The transition under key 1 hides: a shown box goes over 400 ms.
        from cleanroom import events as E
        box = O.PlacedObject((1, 3, 5), "box", {
            "rect": (10, 10, 110, 110), "looks": [look(1, solid(GREEN))],
            "transitions": {1: {"duration": 400, "blocking": 0, "curve": 1,
                                "blocks": [A.encode_block({"block": "block", "right": 1000, "bottom": 1000})]}}})
        page = P.Page(1, "One", {"background": RED, "rect": (0, 0, 320, 200), "events": [
            {"name": "s", "triggers": [{"kind": "autostart"}],
             "actions": [{"kind": "delay", "delay": 100}, {"kind": "prolonged", "target": (1, 3, 5), "action": 13},
                         {"kind": "script", "text": 'Debug.trace("gone")'}]}]}, objects=[box])
        pub = one_page([])
        pub.chapters[0].pages = [page]
        run = run_player(E.write_publication_with_events(pub, write_object=A.write_image_object), ["900 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.trace, "gone")

        def shown(t):
            i = min(range(len(run.frames)), key=lambda k: abs(run.frames[k][0] - t))
            img = run.image(i)[2]
            return sum(1 for y in range(10, 110, 5) for x in range(10, 110, 5) if img[y][x] == (0, 255, 0))

        self.assertEqual(shown(50), 400)
        self.assertTrue(0 < shown(300) < 400)
        self.assertEqual(shown(600), 0)

    def test_block_kinds_played(self):
        # A hidden box shown through a 400 ms transition of each kind: nothing
        # of it at 0, all of it at 400; the kinds that uncover it piece by
        # piece show part of it at 200.
        from cleanroom import events as E
        whole = {"right": 1000, "bottom": 1000}
        cases = [("blind", True), ("block", True), ("pixel", True), ("pagecurl", True), ("jigsaw", True),
                 ("shape", True), ("scroll", False), ("slide", False), ("zoom", False)]
        for name, partial in cases:
            with self.subTest(block=name):
                box = O.PlacedObject((1, 3, 5), "box", {
                    "rect": (10, 10, 110, 110), "visible": 0, "looks": [look(1, solid(GREEN))],
                    "transitions": {0: {"duration": 400, "blocking": 0, "curve": 1,
                                        "blocks": [A.encode_block(dict(whole, block=name))]}}})
                page = P.Page(1, "One", {"background": RED, "rect": (0, 0, 320, 200), "events": [
                    {"name": "s", "triggers": [{"kind": "autostart"}],
                     "actions": [{"kind": "prolonged", "target": (1, 3, 5), "action": 12}]}]}, objects=[box])
                pub = one_page([])
                pub.chapters[0].pages = [page]
                run = run_player(E.write_publication_with_events(pub, write_object=A.write_image_object),
                                 ["800 quit"])
                self.assertEqual(run.status, 0, run.stderr)

                def shown(t):
                    i = min(range(len(run.frames)), key=lambda k: abs(run.frames[k][0] - t))
                    img = run.image(i)[2]
                    return sum(1 for y in range(10, 110, 5) for x in range(10, 110, 5) if img[y][x] == (0, 255, 0))

                self.assertEqual(shown(0), 0)
                self.assertEqual(shown(400), 400)
                if partial:
                    self.assertTrue(0 < shown(200) < 400)

    def test_block_round_trip(self):
        for cls, (name, _) in A.BLOCK_KINDS.items():
            with self.subTest(block=name):
                rec = A.encode_block({"block": name, "left": 6, "bottom": 9, "start": 10, "end": 20}, V)
                b, issues = A.decode_block(Folder(Rec(b"", children=[rec]).encode(), version=V), cls, V)
                self.assertEqual(issues, [])
                self.assertEqual((b["left"], b["bottom"], b["start"], b["end"]), (6, 9, 10, 20))
        old, _ = A.decode_block(Folder(Rec(b"", children=[A.encode_block(
            {"block": "simple3d", "view_a": 3.14, "start": 0, "end": 1}, 0x05000039)]).encode(),
            version=0x05000039), 71, 0x05000039)
        self.assertAlmostEqual(old["view_a"], 1.0, places=5)

    def test_graduated_fill(self):
        # A linear fill from white to black. The fill turns its angle a
        # quarter back (b = a + 270): angle 90 runs left to right, angle 0
        # bottom to top (b = 270 reverses it, the first colour at the bottom).
        # The box spans x 10..110 and y 10..60.
        cases = [
            (90, (12, 35), (107, 35)),   # left near white, right near black
            (0, (60, 57), (60, 12)),     # bottom near white, top near black
        ]
        for angle, white_at, black_at in cases:
            with self.subTest(angle=angle):
                run = self.play([box(5, (10, 10, 110, 60), look(1, {
                    "element": "background", "type": 3, "shape": 0, "angle": angle,
                    "colours": [0xFFFFFF, 0x000000], "positions": [0, 255]}))])
                white, black = run.pixel(0, *white_at), run.pixel(0, *black_at)
                self.assertTrue(all(c >= 220 for c in white), (white, black))
                self.assertTrue(all(c <= 35 for c in black), (white, black))

if __name__ == "__main__":
    unittest.main()


class BuildTreePublications(unittest.TestCase):
    """The looks of the objects of the build's writer-made picture demo, read
    strictly (the objects by the objects reading, the looks by this one)."""

    def test_picture_demo_looks(self):
        import os
        build = os.environ.get("RK_BINARY_DIR") or os.path.join(plxwrite_run.ROOT, "build")
        path = os.path.join(build, "tools", "demo", "pictures.plx")
        if not os.path.exists(path):
            self.skipTest("pictures.plx is not built")
        with open(path, "rb") as f:
            looks, issues = A.read_looks_in(f.read())
        self.assertEqual(issues, [])
        self.assertTrue(looks)
        kinds = {e["element"] for look in looks for e in look["elements"]}
        self.assertTrue({"background", "border", "image"} <= kinds, kinds)
        images = [e for look in looks for e in look["elements"] if e["element"] == "image"]
        self.assertTrue(all(e["image"]["name"] or e["image"]["number"] != -1 for e in images))
