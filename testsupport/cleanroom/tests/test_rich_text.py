"""The text object's rich content, read and written independently: the
reading's own cases, its round trip, the player's view of the runs (a script
walks them with GetTextBlock and traces every attribute), what the frames
show of colours, alignment, indents and bullets, and the writer-made
publications' rich text read strictly."""

import os
import unittest

from cleanroom import objects as O
from cleanroom import publication as P
from cleanroom import rtf as R
from cleanroom import text as _text_kind  # noqa: F401 (registers the text object)
from cleanroom.pngread import read_png
from cleanroom.run import run_player, player_path
from cleanroom.tests.test_publication import writer_made

WHITE = 0xFFFFFF
RECT = (10, 10, 310, 190)

WALK = r'''
var n = Body.GetTextLength(); var i = 0; var out = ""; var k = 0;
while (i < n && k < 60) {
  var b = Body.GetTextBlock(i); if (b == null) break;
  var s = b.style; var p = b.paragraphstyle;
  out += "[" + b.text + "]|" + s.bold + s.italic + s.underline + s.subscript + s.superscript +
    "|" + s.fontname + "|" + s.fontsize + "|" + s.colour + "|" + s.backgroundcolour + "|" +
    s.shadowcolour + "|" + p.justification + "|" + p.linespacing + "|" + p.spacingbefore + "|" +
    p.spacingafter + "|" + p.leftindent + "|" + p.rightindent + "|" + p.firstlineindent + "|" +
    p.hangingindent + "|" + p.bullet.type + "|" + p.bullet.character + "|" + p.bullet.font +
    "|" + p.bullet.colour + "|" + p.bullet.filename + "#\n";
  i += b.text.length; k++;
}
Debug.trace("n=" + n + "\n" + out);
'''

JUSTIFICATION = ("Left", "Right", "Centre", "Aspect", "Density", "Full")


def hex_rgb(c):
    return "%02X%02X%02X" % (c & 255, c >> 8 & 255, c >> 16 & 255)


def spacing_text(value, multiple):
    if multiple:
        if value % 240 == 0:
            return "x%d" % (value // 240)
        if value % 24 == 0:
            return "x%f" % (value / 240)
        return "x%.2f" % (value / 240)
    e = abs(value)
    t = "%dpt" % (e // 20) if e % 20 == 0 else "%fpt" % (e / 20)
    return ("=" if value < 0 else "") + t


def signed8(c):
    return c - 256 if c > 127 else c


def script_view(doc):
    """What the walking script traces for each run the reading gives, the
    final paragraph mark left out."""
    lines = []
    for run in doc["runs"][:-1]:
        s = R.resolve(run["style"], doc["stylesheet"])
        b = s["bullet"]
        if b is None:
            bullet = ["NoBullet", "undefined", "undefined", "undefined", "undefined"]
        else:
            kind = {0: "Character", 2: "Graphical"}.get(b["kind"], "NoBullet")
            colour = hex_rgb(b["colour"]) if b["colour"] != -1 else "undefined"
            if b["kind"] == 2:
                bullet = [kind, "undefined", "undefined", colour, b["text"]]
            else:
                # a bullet without text (a numbered one read as kind 0) reads
                # character 0; one without a font an empty name
                code = ord(b["text"][0]) if b["text"] else 0
                bullet = [kind, str(signed8(code)), b["font"] or "", colour, "undefined"]
        first = s["first"]
        lines.append("|".join([
            "[" + run["text"] + "]",
            "%d%d%d%d%d" % (s["bold"], s["italic"], s["underline"], s["sub"], s["sup"]),
            s["font"], str(s["half_points"] // 2), hex_rgb(s["colour"]),
            "transparent" if s["back"][1] == 255 else hex_rgb(s["back"][0]),
            "none" if s["shadow"][1] == 255 else hex_rgb(s["shadow"][0]),
            JUSTIFICATION[s["alignment"]], spacing_text(*s["line_spacing"]),
            str(R.cdiv(s["before"], 20)), str(R.cdiv(s["after"], 20)), str(s["left"]), str(s["right"]),
            str(first) if first >= 0 else "undefined", str(-first) if first < 0 else "undefined"]
            + bullet) + "#")
    return lines


def page_with(rtf_text, script=WALK, background=WHITE, pending=1, rect=RECT):
    text = O.PlacedObject((1, 4, 2), "Body", {"rect": rect, "text": {"content": rtf_text, "pending": pending}})
    return P.Publication(props={"title": "Rich", "width": 320, "height": 200, "window_flags": 0x42},
                         chapters=[P.Chapter(1, {"page_width": 320, "page_height": 200}, pages=[
                             P.Page(1, "P", {"background": background, "rect": (0, 0, 320, 200)},
                                    objects=[text, O.script(1, script)])])])


def sans(text, **k):
    return dict({"text": text, "font": "DejaVu Sans", "half_points": 28}, **k)


# Documents whose every run the player's view is compared with the reading's.
DOCUMENTS = {
    "character attributes": [
        ({}, [sans("Bold ", bold=1), sans("italic ", italic=1, font="DejaVu Serif"),
              sans("under ", underline=1), sans("dotted ", underline=2), sans("dashed ", underline=3),
              sans("low ", sub=1), sans("high ", sup=1, half_points=25),
              sans("red ", colour=0x0000FF), sans("on yellow ", back=(0x00FFFF, 0)),
              sans("half ", back=(0xFF00FF, 128)),
              sans("shadowed", shadow=(0x808080, 0, (2, 4)), font="DejaVu Sans Mono", half_points=40)])],
    "paragraph attributes": [
        ({"alignment": 1, "before": 240, "after": 130, "right": 20}, [sans("Right\tafter a tab")]),
        ({"alignment": 2, "line_spacing": (360, 1)}, [sans("Centred, a line and a half")]),
        ({"alignment": 5, "line_spacing": (-300, 0), "left": 40, "first": -20},
         [sans("Full, exact spacing, hanging")]),
        ({"alignment": 3, "left": 10, "first": 25, "line_spacing": (280, 0)}, [sans("Aspect, first line")]),
        ({"alignment": 4, "line_spacing": (480, 1)}, [sans("Density, double")])],
    "bullets": [
        ({"bullet": R.bullet(0, ord("o"), "DejaVu Sans", colour=0x00FF00, indent=30, size=40), "left": 40},
         [sans("green o bullet")]),
        ({"bullet": "default", "left": 40}, [sans("the first stored bullet again")]),
        ({"bullet": R.bullet(0, 0xB7, "DejaVu Serif", indent=20, text_position=5), "left": 30},
         [sans("a middle dot, its colour the text's", colour=0xFF0000)]),
        ({}, [sans("no bullet")])],
    "characters": [
        ({}, [sans("caf\u00e9 \u00bd {braces} back\\slash ", italic=1), sans("\u00e0 la ligne")])],
}


LISTS = ("{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01o;}\\f0}\\listid9}"
         "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid8}}"
         "{\\*\\listoverridetable{\\listoverride\\listid9\\ls1}{\\listoverride\\listid8\\ls2}}")
HEAD = ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 DejaVu Serif;}}"
        "{\\colortbl\\red0\\green0\\blue255;\\red255\\green0\\blue0;}")
# Documents as other producers write them, in the words of the subset.
RAW_DOCUMENTS = {
    # "plain" takes the first colour entry's colour (here blue, not black)
    "plain colour": HEAD + "\\pard\\plain\\f0\\fs28 blue\\cf1  red\\par}",
    # a paragraph's later run takes its first run's paragraph attributes
    "paragraph carried": HEAD + "\\pard\\qc\\plain\\f0\\fs28 centre \\pard\\qr\\plain\\f1\\fs28 same\\par}",
    "list bullets": HEAD + LISTS + "\\pard\\ls1\\li600\\plain\\f0\\fs28 listed\\par"
                                   "\\pard\\ls2\\plain\\f0\\fs28 numbered\\par}",
    "stylesheet": HEAD + "{\\stylesheet{\\s0 Normal;}{\\s1\\f1\\fs40\\qc\\sb200 Heading;}}"
                  "\\pard\\s1\\plain\\cf1 heading\\par\\pard\\plain\\s1 again\\par}",
    "spacing before size": HEAD + "\\pard\\plain\\f0\\fs40\\sl360\\slmult1 twenty points\\par"
                           "\\pard\\sl-360\\slmult0\\plain\\f0\\fs20 exact\\par}",
    # old-style numbering always makes a character bullet: a numbered list
    # gives one without text or font
    "old numbering": HEAD + "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta.}}\\plain\\f0\\fs28 "
                     "numbered\\par\\pard{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb o}}\\plain\\f0\\fs28 text bullet\\par}",
    "groups and breaks": HEAD + "\\pard\\plain\\f0\\fs28 a{\\b bold{\\i both}} a\\page next\\tab x\\par}",
    "picture bullet": HEAD + "\\pard{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}"
                      "{\\sp{\\sn pibName}{\\sv C:\\'5cpics\\'5cdot.bmp}}{\\sp{\\sn fIsBullet}{\\sv 1}}"
                      "{\\sp{\\sn bulletColour}{\\sv 1}}}\\picw8\\pich8}}\\tab\\plain\\f0\\fs28 picture\\par}",
}


def runs_of(doc):
    return [(r["text"], R.resolve(r["style"], doc["stylesheet"])) for r in doc["runs"]]


class Reading(unittest.TestCase):
    def read(self, body, **k):
        return R.read_rtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}{\\f1\\fcharset204 Cyr;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;}" + body + "}", **k)

    def test_words_of_the_subset(self):
        # (body, what the runs' text and one resolved attribute must be)
        cases = [
            ("\\b bold\\b0  plain", [("bold", "bold", 1), (" plain", "bold", 0)]),
            ("\\b1 on", [("on", "bold", 1)]),
            ("\\u8364?x", [("\u20acx", "bold", 0)]),
            ("\\u-3913?", [("\uf0b7", "bold", 0)]),
            ("\\'e9", [("\u00e9", "charset", 0)]),
            ("\\f1\\'e9", [("\u0439", "charset", 204)]),
            ("\\f1\\'cf\\'f0", [("\u041f\u0440", "charset", 204)]),
            ("{\\b{\\*\\shppict{\\pict\\picw1 00}}x}y", [("x", "bold", 1), ("y", "bold", 0)]),
            ("word\\par", [("word", "bold", 0)]),
            ("a\\line b\\-c", [("abc", "bold", 0)]),
            ("\\cf1 red\\plain  black", [("red", "colour", 0x0000FF), (" black", "colour", 0)]),
            ("\\ul u\\ulnone n", [("u", "underline", 1), ("n", "underline", 0)]),
            ("\\fs25 x", [("x", "half_points", 24)]),
            ("\\id5\\id7 linked", [("linked", "ids", (5, 7))]),
            ("\\cb1\\bgtransp100 t", [("t", "back", (0x0000FF, 100))]),
            ("{\\quelokernPair}k", [("k", "kerning", "Pair")]),
            ("\\emdash\\~\\ldblquote", [("- \"", "bold", 0)]),
        ]
        for body, want in cases:
            with self.subTest(body):
                runs = runs_of(self.read(body))
                self.assertEqual(runs[-1][0], "\n")
                got = [(t, s[k]) for (t, s), (_, k, _) in zip(runs[:-1], want)]
                self.assertEqual(got, [(t, v) for t, _, v in want])
                self.assertEqual(len(runs) - 1, len(want), runs)

    def test_spacing_conversion(self):
        # converted at 96 dots per inch: exact -360 gives -480, a multiple
        # 360 with a 12-point style 300; unconverted both stay
        for sl, convert, want in ((-360, True, (-480, 0)), (360, True, (300, 1)),
                                  (-360, False, (-360, 1)), (360, False, (360, 1))):
            with self.subTest(sl=sl, convert=convert):
                runs = runs_of(self.read("\\pard\\sl%d x" % sl, convert_spacing=convert))
                self.assertEqual(runs[0][1]["line_spacing"], want)

    def test_indents_tabs_and_bullets(self):
        doc = self.read("\\pard\\li600\\fi-300\\ri150\\tqc\\tx1500\\tx750 {\\*\\pn\\pnlvlblt\\pnf0\\pnindent300"
                        "\\pnsp150\\pncf1{\\pntxtb\\'B7}}x\\par\\pard\\bullet y")
        (x, sx), (y, sy) = runs_of(doc)[:2]
        self.assertEqual((sx["left"], sx["first"], sx["right"]), (40, -20, 10))
        self.assertEqual(sx["tabs"], ((0, 50), (2, 100)))
        self.assertEqual(sx["bullet"]["text"], "\u00b7")
        self.assertEqual((sx["bullet"]["indent"], sx["bullet"]["text_position"], sx["bullet"]["colour"]),
                         (20, 10, 0x0000FF))
        self.assertIs(sy["bullet"], sx["bullet"], "\\bullet takes the first stored bullet")
        # a list bullet: only number format 23 gives one
        lists = ("{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\'B7;}\\f0}"
                 "\\listid9}{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid8}}"
                 "{\\*\\listoverridetable{\\listoverride\\listid9\\ls1}{\\listoverride\\listid8\\ls2}}")
        runs = runs_of(self.read(lists + "\\pard\\ls1 a\\par\\pard\\ls2 b"))
        self.assertEqual((runs[0][1]["bullet"]["text"], runs[0][1]["bullet"]["font"]), ("\u00b7", "DejaVu Sans"))
        self.assertIsNone(runs[1][1]["bullet"])

    def test_stylesheet(self):
        doc = R.read_rtf("{\\rtf1{\\fonttbl{\\f0 DejaVu Serif;}}{\\colortbl;\\red0\\green0\\blue255;}"
                         "{\\stylesheet{\\s0 Normal;}{\\s1\\f0\\cf1\\b\\qc Heading;}"
                         "{\\*\\cs2\\additive\\i\\sbasedon1 Emphasis;}}"
                         "\\pard\\plain\\cs2 x\\par\\pard\\plain\\s1 y}")
        self.assertEqual(doc["stylesheet"][0]["font"], "Times New Roman")
        self.assertEqual(sorted(doc["stylesheet"]), [0, 1])
        x, y = [R.resolve(s, doc["stylesheet"]) for _, s in runs_of(doc)[:2]]
        # "*" ignores the rest of an entry, its number too: the character
        # style is not registered and "cs2" names nothing
        self.assertEqual((x["italic"], x["font"]), (0, None))
        # "plain" and "pard" set bold, colour and alignment themselves; only
        # the font comes from the paragraph style
        self.assertEqual((y["bold"], y["colour"], y["alignment"], y["font"]), (0, 0, 0, "DejaVu Serif"))

    def test_refusals(self):
        for text, message in (("plain words", "does not begin"), ("{\\rtf1 {\\b x}", "open groups"),
                              ("{\\rtf1 \\frobnicate x}", "frobnicate"), ("{\\rtf1 \\'zz}", "hexadecimal")):
            with self.subTest(text):
                with self.assertRaisesRegex(R.FormatError, message):
                    R.read_rtf(text)
        self.assertEqual(R.read_rtf("{\\rtf1 \\frobnicate x}", strict=False)["unknown"], ["frobnicate"])


    def test_cut_and_damaged_texts_give_only_format_errors(self):
        import random
        rnd = random.Random(90)
        texts = [R.write_rtf(p) for p in DOCUMENTS.values()] + list(RAW_DOCUMENTS.values())
        for text in texts:
            damaged = [text[:cut] for cut in range(len(text))]
            for _ in range(100):
                b = bytearray(text.encode("latin-1"))
                for _ in range(3):
                    b[rnd.randrange(len(b))] = rnd.choice(b"{}\\';0123456789abcxyz -")
                damaged.append(bytes(b))
            for d in damaged:
                for strict in (True, False):
                    try:
                        R.read_rtf(d, strict=strict)
                    except R.FormatError:
                        pass


class RoundTrip(unittest.TestCase):
    def test_documents(self):
        for name, paras in DOCUMENTS.items():
            with self.subTest(name):
                doc = R.read_rtf(R.write_rtf(paras, deftab=30))
                self.assertEqual(doc["deftab"], 30)
                runs = runs_of(doc)
                want = "".join(r["text"] for _, rs in paras for r in rs + [{"text": "\n"}])
                self.assertEqual("".join(t for t, _ in runs), want)
                # each written run comes back with its attributes
                at = 0
                for para, rs in paras:
                    for r in rs:
                        t, s = next((t, s) for t, s in runs if t.startswith(r["text"].split("\t")[0]))
                        for k, v in r.items():
                            if k == "half_points":
                                v -= v % 2  # odd half points keep the half as a fraction
                            if k != "text":
                                self.assertEqual(s[k], v, (name, r["text"], k))
                        for k in ("alignment", "left", "first", "before", "after", "line_spacing"):
                            if k in para:
                                self.assertEqual(s[k], para[k], (name, r["text"], k))
                        at += 1


def ink(image, box, pred):
    _, _, rows = image
    x0, y0, x1, y1 = box
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if pred(rows[y][x])]


def red(p):
    return p[0] > 180 and p[1] < 90 and p[2] < 90


def green(p):
    return p[1] > 150 and p[0] < 90 and p[2] < 90


def blue(p):
    return p[2] > 180 and p[0] < 90 and p[1] < 90


def yellow(p):
    return p[0] > 230 and p[1] > 230 and p[2] < 40


def dark(p):
    return sum(p) < 200


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class Played(unittest.TestCase):
    def play(self, rtf_text, **k):
        run = run_player(P.write_publication(page_with(rtf_text, **k), write_object=O.write_any), ["500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        return run

    def test_the_players_runs_are_the_readings(self):
        for name, paras in DOCUMENTS.items():
            for pending in (1, 0):
                with self.subTest(name, pending=pending):
                    text = R.write_rtf(paras, deftab=30)
                    doc = R.read_rtf(text, convert_spacing=bool(pending))
                    run = self.play(text, pending=pending)
                    head, _, body = run.trace.partition("\n")
                    self.assertEqual(head, "n=%d" % (len(R.plain_text(doc)) - 1))
                    self.maxDiff = None
                    self.assertEqual(body.rstrip("\n")[:-1].split("#\n") if body else [],
                                     [v[:-1] for v in script_view(doc)])

    def test_other_producers_documents(self):
        for name, text in RAW_DOCUMENTS.items():
            with self.subTest(name):
                doc = R.read_rtf(text, convert_spacing=True)
                run = self.play(text)
                head, _, body = run.trace.partition("\n")
                self.maxDiff = None
                self.assertEqual(head, "n=%d" % (len(R.plain_text(doc)) - 1))
                self.assertEqual(body.rstrip("\n")[:-1].split("#\n") if body else [],
                                 [v[:-1] for v in script_view(doc)])

    def test_colours_of_runs_show_where_their_text_is(self):
        text = R.write_rtf([
            ({}, [sans("Red ", colour=0x0000FF, bold=1, half_points=36), sans("Green ", colour=0x00FF00, bold=1, half_points=36),
                  sans("Blue", colour=0xFF0000, bold=1, half_points=36)]),
            ({}, [sans("black "), sans("on yellow", back=(0x00FFFF, 0))])])
        image = self.play(text).image(-1)
        box = (0, 0, 320, 200)
        r, g, b = ink(image, box, red), ink(image, box, green), ink(image, box, blue)
        self.assertTrue(r and g and b, "a run's colour is missing")
        self.assertLess(max(x for x, _ in r), min(x for x, _ in g))
        self.assertLess(max(x for x, _ in g), min(x for x, _ in b))
        line1 = max(y for _, y in r + g + b)
        y = ink(image, box, yellow)
        self.assertTrue(y, "the background of the second paragraph's run is not drawn")
        self.assertGreater(min(yy for _, yy in y), line1 - 2)
        # the background lies behind that run only, right of the black word
        black_left = [p for p in ink(image, (0, line1, 320, 200), dark)]
        self.assertLess(min(x for x, _ in black_left), min(x for x, _ in y))
        for x, yy in y:
            self.assertGreaterEqual(x, RECT[0])

    def test_a_run_with_a_links_id_is_drawn_in_the_link_style(self):
        # the runs keep their own style (the walk shows it); drawing flattens
        # the link's style over it: the stored normal style (state 0) or the
        # default one, text colour 0x6464C8
        text = R.write_rtf([({}, [sans("plain ", colour=0xFF0000, half_points=36),
                                  sans("linked", colour=0xFF0000, half_points=36, ids=(5,)),
                                  sans(" other", colour=0xFF0000, half_points=36, ids=(6,))])])
        for styles, want in ((None, (200, 100, 100)), ([{"colour": 0x00FF00}, {}, {}, {}], (0, 255, 0))):
            with self.subTest(styles=styles):
                pub = page_with(text)
                part = pub.chapters[0].pages[0].objects[0].props["text"]
                part["links"] = [5]
                part["link_styles"] = styles
                run = run_player(P.write_publication(pub, write_object=O.write_any), ["500 quit"])
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(run.trace.count("|0000FF|"), 3, run.trace)
                image = run.image(-1)
                linked = ink(image, RECT, lambda p: all(abs(a - b) <= 2 for a, b in zip(p, want)))
                plain = ink(image, RECT, blue)
                self.assertTrue(linked and plain)
                xs = sorted({x for x, _ in plain})
                # the link's ink lies between the two blue words
                self.assertTrue(any(x < min(x for x, _ in linked) for x in xs))
                self.assertTrue(any(x > max(x for x, _ in linked) for x in xs))

    def test_the_stored_link_styles_follow_the_links_state(self):
        # stored in the order normal, mouse over, inactive, pressed
        text = R.write_rtf([({}, [sans("plain ", colour=0xFF0000, half_points=36),
                                  sans("linked", colour=0xFF0000, half_points=36, ids=(5,)),
                                  sans(" other", colour=0xFF0000, half_points=36)])])
        pub = page_with(text, script="var x = 0;")
        part = pub.chapters[0].pages[0].objects[0].props["text"]
        part["links"] = [5]
        part["link_styles"] = [{"colour": 0x0000FF}, {"colour": 0x00FF00}, {"colour": 0x00FFFF}, {"colour": 0xFF00FF}]
        run = run_player(P.write_publication(pub, write_object=O.write_any),
                         ["200 move 115 28", "400 down left 115 28", "600 up left 115 28", "800 move 300 150",
                          "1000 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        named = {"red": (255, 0, 0), "green": (0, 255, 0), "yellow": (255, 255, 0), "magenta": (255, 0, 255)}
        seen = []
        for t0 in (0, 200, 400, 600, 800):
            frames = [i for i, f in enumerate(run.frames) if t0 <= f[0] < t0 + 200]
            self.assertTrue(frames, "no frame from %d ms" % t0)
            image = run.image(frames[-1])
            seen.append([n for n, c in named.items() if len(ink(image, (80, 10, 155, 45), lambda p, c=c: p == c)) > 20])
        self.assertEqual(seen, [["red"], ["green"], ["magenta"], ["green"], ["red"]])

    def test_restoring_the_stored_text_reads_it_as_the_first_time(self):
        # Read literally, the content holder's flags make a second load do
        # nothing once the pending flag (1 in most files) has been taken as
        # "loaded", so "RestoreOriginalText" would never restore; the player
        # restores, and converts the spacing as on the first reading.
        text = R.write_rtf([({"line_spacing": (360, 1)}, [sans("Original", colour=0x00FF00)])])
        script = ('function c() { var b = Body.GetTextBlock(0); return b.text + "/" + b.style.colour + "/" + '
                  'b.paragraphstyle.linespacing; }\n'
                  'Debug.trace(c() + ";"); Body.SetColour(255, 0, 0); Body.SetSelection(0, 3); '
                  'Body.ReplaceSelection("New"); Debug.trace(c() + ";"); Body.RestoreOriginalText(); '
                  'Debug.trace(c() + ";"); Body.RestoreOriginalText(); Debug.trace(c() + ";");')
        for pending, spacing in ((1, "x1.25"), (0, "x1.500000")):
            with self.subTest(pending=pending):
                first = "Original/00FF00/%s;" % spacing
                run = self.play(text, script=script, pending=pending)
                self.assertEqual(run.trace, first + "Newginal/FF0000/%s;" % spacing + first + first)

    def test_tab_stops_place_the_word_after_the_tab(self):
        # the second line's word alone gives the text's left edge and the
        # word's width; after a tab the word starts, ends or is centred at
        # the stop (a decimal stop with no decimal point acts as a left one)
        stop = 150
        for kind, edge in ((0, "start"), (1, "end"), (2, "middle"), (3, "start")):
            with self.subTest(kind=kind):
                text = R.write_rtf([({"tabs": [(kind, stop)]}, [sans("a\tWord")]), ({}, [sans("Word")])])
                image = self.play(text, script="var x = 0;").image(-1)
                alone = sorted({x for x, _ in ink(image, (0, 40, 320, 70), dark)})
                after = sorted({x for x, _ in ink(image, (0, 10, 320, 40), dark) if x > alone[0] + 20})
                left, width = alone[0], alone[-1] - alone[0]
                at = {"start": after[0], "end": after[-1], "middle": (after[0] + after[-1]) / 2}[edge]
                want = {"start": left + stop, "end": left + stop - 4, "middle": left + stop - 2}[edge]
                self.assertLessEqual(abs(at - want), 4, (after[0], after[-1], left, width))
                self.assertLessEqual(abs((after[-1] - after[0]) - width), 1)

    def test_alignment_indents_and_bullets_place_the_ink(self):
        bul = R.bullet(0, ord("o"), "DejaVu Sans", colour=0x0000FF, indent=30, size=40)
        cases = [({"alignment": 0, "left": 60}, "left"), ({"alignment": 2}, "centre"),
                 ({"alignment": 1}, "right"), ({"bullet": bul, "left": 40}, "bullet")]
        for para, what in cases:
            with self.subTest(what):
                image = self.play(R.write_rtf([(para, [sans("Word", half_points=32)])])).image(-1)
                word = ink(image, RECT, dark)
                self.assertTrue(word, "nothing drawn")
                lo, hi = min(x for x, _ in word), max(x for x, _ in word)
                if what == "left":
                    self.assertGreaterEqual(lo, RECT[0] + 60)
                    self.assertLess(lo, RECT[0] + 60 + 16)
                elif what == "centre":
                    self.assertLess(abs((lo + hi) / 2 - (RECT[0] + RECT[2]) / 2), 10)
                elif what == "right":
                    self.assertGreater(hi, RECT[2] - 16)
                    self.assertLess(hi, RECT[2])
                else:
                    dot = ink(image, RECT, red)
                    self.assertTrue(dot, "the bullet is not drawn in its colour")
                    self.assertLess(max(x for x, _ in dot), lo)
                    self.assertGreaterEqual(lo, RECT[0] + 40)


MODIFY_TEXT_DESCRIPTION = r"""container plain version 0x05000110
publication
  properties
    title "MT"
    size 320 200
    window 0x42
  chapter 0/2/1
    properties
    page 0/4/1 name "P" content 10
      properties rect 0 0 320 200 name "P" colour 0x00FFFFFF
      textobject 1/4/2
        properties
          properties
            active
              hotspot
                graphical rect 10 10 310 190
              appearance id 1 parent 0
                modifytext mask 0x000000E1 flags 1 font "DejaVu Serif" halfpoints 40 colour 0x000000FF text "New text"
            text
              content "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs32 Original words\\par}"
"""
MODIFY_STYLE = {"colour": 0x0000FF, "font": "DejaVu Serif", "half_points": 40, "char_flags": 1, "mask_extra": 0x1}


class ModifyTextElement(unittest.TestCase):
    def test_its_style_and_text_both_ways(self):
        from cleanroom import appearance as A
        from cleanroom.recordio import Folder, Rec
        for text in ("New text", ""):
            with self.subTest(text=text):
                rec = A.encode_element({"element": "modifytext", "style": MODIFY_STYLE, "text": text})
                f = Folder(Rec(b"", children=[rec]).encode(), version=0x05000110)
                got = A.read_element(f, 124)
                self.assertEqual(got["text"], text)
                self.assertEqual(got["style"]["mask"], 0xE1)
                self.assertEqual({k: got["style"][k] for k in ("font", "half_points", "colour", "char_flags")},
                                 {"font": "DejaVu Serif", "half_points": 40, "colour": 0xFF, "char_flags": 1})
        # a record that ends after the style gives an empty text
        rec = Rec(A._key(124))
        from cleanroom import text as T
        T.w_style(rec, MODIFY_STYLE, 0x05000110)
        f = Folder(Rec(b"", children=[rec]).encode(), version=0x05000110)
        self.assertEqual(A.read_element(f, 124)["text"], "")

    def test_the_writers_element_reads_strictly(self):
        from cleanroom import appearance as A
        from cleanroom.tests import plxwrite_run
        looks, issues = A.read_looks_in(plxwrite_run.write(MODIFY_TEXT_DESCRIPTION))
        self.assertEqual(issues, [])
        (look,) = looks
        (el,) = look["elements"]
        self.assertEqual(el["text"], "New text")
        self.assertEqual((el["style"]["mask"], el["style"]["font"], el["style"]["colour"]), (0xE1, "DejaVu Serif", 0xFF))


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class ModifyTextPlayed(unittest.TestCase):
    """Look 1 maps the pointer's presence (bit 1) to look 2, which holds
    the element: on entering, the stored text is reloaded, restyled and
    replaced; on leaving, look 1 brings the stored text back."""

    def play(self, replacement):
        content = R.write_rtf([({}, [sans("Original words", colour=0x00FF00, half_points=32)])])
        looks = [{"id": 1, "elements": [{"element": "modifier", "pairs": [{"bit": 1, "look": 2}]}]},
                 {"id": 2, "parent": 1, "elements": [{"element": "modifytext", "style": MODIFY_STYLE,
                                                      "text": replacement}]}]
        text = O.PlacedObject((1, 4, 2), "Body", {"rect": RECT, "text": {"content": content}, "looks": looks})
        pub = P.Publication(props={"title": "Rich", "width": 320, "height": 200, "window_flags": 0x42},
                            chapters=[P.Chapter(1, {"page_width": 320, "page_height": 200}, pages=[
                                P.Page(1, "P", {"background": WHITE, "rect": (0, 0, 320, 200)}, objects=[text])])])
        run = run_player(P.write_publication(pub, write_object=O.write_any),
                         ["300 move 100 50", "600 move 315 195", "900 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        return run

    def at(self, run, t0, t1):
        frames = [i for i, f in enumerate(run.frames) if t0 <= f[0] < t1]
        self.assertTrue(frames, "no frame between %d and %d ms" % (t0, t1))
        return run.image(frames[-1])

    def test_entering_and_leaving(self):
        for replacement in ("New text", ""):
            with self.subTest(replacement=replacement):
                run = self.play(replacement)
                before, during, after = self.at(run, 0, 300), self.at(run, 300, 600), self.at(run, 600, 900)
                self.assertTrue(ink(before, RECT, green) and not ink(before, RECT, red))
                self.assertTrue(ink(during, RECT, red) and not ink(during, RECT, green), "not restyled")
                self.assertTrue(ink(after, RECT, green) and not ink(after, RECT, red), "not restored")
                wide = [max(x for x, _ in ink(im, RECT, p)) - min(x for x, _ in ink(im, RECT, p))
                        for im, p in ((before, green), (during, red))]
                if replacement:
                    # "New text" at 20 points is narrower than the 16-point original
                    self.assertLess(wide[1], wide[0] - 20)
                else:
                    self.assertGreater(wide[1], wide[0])


def texts_in(raw):
    """(object name, stored rich text) of every text object of a publication."""
    from cleanroom import common as c
    from cleanroom.tests.test_text_objects import objects_of

    def only_texts(rec, code, v):
        if code[:2] not in ((1, 4), (1, 32)):
            return {"code": code}
        try:
            return O.read_any(rec, code, v)
        except c.NotModelled:
            return {"code": code}
    return [(o.get("name"), o["props"]["text"]["content"]) for o in objects_of(raw, only_texts, page_properties=False)
            if o.get("props", {}).get("text", {}).get("content")]


def descriptions():
    """Every publication description of the tree, outside build trees."""
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
    found = []
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(("build", ".")) and d != "node_modules"]
        found += [os.path.join(top, f) for f in files if f.endswith(".plxd")]
    return sorted(found)


def write_description(path, out):
    import subprocess
    import sys
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
    env = dict(os.environ, PYTHONPATH=os.path.join(root, "tools"), PYTHONDONTWRITEBYTECODE="1")
    run = subprocess.run([sys.executable, "-m", "plxwrite", path, "-o", out], env=env, capture_output=True,
                         text=True, cwd=os.path.dirname(path))
    return run.returncode == 0


def ink_clusters(image, box, gap=6):
    """Runs of columns holding dark ink, split where `gap` or more columns
    hold none."""
    cols = sorted({x for x, _ in ink(image, box, dark)})
    clusters = []
    for x in cols:
        if clusters and x - clusters[-1][1] < gap:
            clusters[-1][1] = x
        else:
            clusters.append([x, x])
    return clusters


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class Bullets(unittest.TestCase):
    def clusters(self, para):
        text = R.write_rtf([(para, [sans("Item", half_points=32)])])
        run = run_player(P.write_publication(page_with(text, script="var x = 0;"), write_object=O.write_any),
                         ["500 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        return ink_clusters(run.image(-1), RECT)

    def test_a_character_bullet_stands_apart_in_front_of_the_text(self):
        self.assertEqual(len(self.clusters({"left": 40})), 1)
        got = self.clusters({"bullet": R.bullet(0, ord("o"), "DejaVu Sans", indent=30, size=40), "left": 40})
        self.assertEqual(len(got), 2, got)

    # The document's own default bullet is Symbol's 0xA8 and the usual
    # bullet of other producers Symbol's 0xB7; each is a character item in
    # front of the first line. Here the name "Symbol" finds a substitute
    # font, whose glyphs the bytes must still find (they once drew nothing).
    def test_a_symbol_font_bullet_shows_ink_before_the_text(self):
        for para in ({"bullet": "default", "left": 40},
                     {"bullet": R.bullet(0, 0xB7, "Symbol", indent=30, size=40), "left": 40}):
            with self.subTest(para["bullet"] if para["bullet"] == "default" else "Symbol 0xB7"):
                got = self.clusters(para)
                self.assertEqual(len(got), 2, "no ink of the bullet in front of the text: %s" % got)


class WriterMadeRichText(unittest.TestCase):
    def read_all(self, named):
        from cleanroom import common as c
        seen = 0
        for name, raw in named:
            try:
                texts = texts_in(raw)
            except c.FormatError:
                continue  # record fragments and damaged files: not publications
            for obj, content in texts:
                with self.subTest(name, object=obj):
                    doc = R.read_rtf(content)
                    self.assertEqual(doc["runs"][-1]["text"], "\n")
                    self.assertTrue(all(r["text"] for r in doc["runs"]))
                    seen += 1
        return seen

    def test_the_built_publications(self):
        files = writer_made()
        if not files:
            self.skipTest("no writer-made publications in the build tree")
        named = []
        for path in files:
            with open(path, "rb") as f:
                named.append((os.path.basename(path), f.read()))
        self.assertGreater(self.read_all(named), 0, "no rich text found in the writer-made publications")

    @unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
    def test_the_built_publications_texts_play_as_read(self):
        files = [f for f in writer_made() if os.path.basename(f) == "demo.plx"]
        if not files:
            self.skipTest("the demo publication is not built")
        with open(files[0], "rb") as f:
            contents = [c for _, c in texts_in(f.read())]
        self.assertTrue(contents)
        for content in contents:
            with self.subTest(content[:60]):
                doc = R.read_rtf(content, convert_spacing=True)
                run = run_player(P.write_publication(page_with(content), write_object=O.write_any), ["500 quit"])
                self.assertEqual(run.status, 0, run.stderr)
                head, _, body = run.trace.partition("\n")
                self.assertEqual(head, "n=%d" % (len(R.plain_text(doc)) - 1))
                self.assertEqual(body.rstrip("\n")[:-1].split("#\n") if body else [],
                                 [v[:-1] for v in script_view(doc)])

    def test_every_description_of_the_tree(self):
        import tempfile
        named = []
        with tempfile.TemporaryDirectory() as tmp:
            for i, path in enumerate(descriptions()):
                out = os.path.join(tmp, "%d.plx" % i)
                if write_description(path, out):
                    with open(out, "rb") as f:
                        named.append((os.path.relpath(path), f.read()))
        if not named:
            self.skipTest("plxwrite wrote none of the descriptions")
        self.assertGreater(self.read_all(named), 0)


if __name__ == "__main__":
    unittest.main()
