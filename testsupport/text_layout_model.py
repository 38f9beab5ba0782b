"""An independent model of how the text engine lays out a document: lines
filled from runs, broken at spaces or characters, tabs placed at their
stops, lines aligned, paragraphs spaced, bullets numbered and boxed in front
of first lines. Runs are measured by
text_measure_model; the arithmetic is single precision where the engine's is.

    text_layout_model.py OUT_FILE SEED COUNT FONT...

writes COUNT random documents (one run size per run, no two neighbours
alike, so runs never merge) with what the engine must make of them:

    doc   wrap marginLeft marginRight marginTop frameWidth
    para  left right lineIndent indentFirst spaceBefore spaceAfter
          spacingValue spacingDivisor multiple alignment defaultTab tabs
          bullet (kind "-", "text" or "number", then font points and the
          text (hex), or font points style prefix(hex) suffix(hex); or
          "picture" then the picture's file name, width and height)
    run   font points text(utf-16-le hex) tab bold kernTable kernPairs
          (pairs first:second:percent, comma-separated; "-" without)
    line  firstCharacter characterCount top baseline spacedAscent spacedDescent alignOffset
    end
"""
import math
import random
import struct
import sys

from text_measure_model import Run, _face, f32, measure, scales

POINT_SCALE = f32(96.0 / 72.0)


def glyph_x_max(font, code):
    _, cmap, _, tt = _face(font)
    name = cmap.get(code)
    if name is None:
        return None
    if "glyf" in tt:
        g = tt["glyf"][name]
        return getattr(g, "xMax", 0) if g.numberOfContours != 0 else 0
    return tt["hmtx"][name][0]


def glyph_x_min(font, code):
    _, cmap, _, tt = _face(font)
    name = cmap.get(code)
    if name is None or "glyf" not in tt:
        return 0
    g = tt["glyf"][name]
    return getattr(g, "xMin", 0) if g.numberOfContours != 0 else 0


# Kerning tables the random runs may name: (first, second) -> percent.
KERN_TABLES = {
    "Kernalpha": {(ord("t"), ord("e")): 80, (ord("a"), ord("r")): 70, (ord("x"), ord("t")): 60},
    "Kernbeta": {(ord("a"), ord("g")): 50, (ord("h"), ord("e")): 90, (ord("e"), ord("x")): 75, (ord("n"), ord("t")): 85},
}


class Item:
    def __init__(self, font, points, text, tab, bold=False, kern=None):
        self.font, self.points, self.tab, self.bold, self.kern = font, points, tab, bold, kern
        body = text.rstrip(" ")
        self.chars = body
        self.trailing = len(text) - len(body)
        self.tab_width = 0.0
        # Set by the alignment of a line justified by width scale; the item
        # keeps (and its pieces take) it when it is flowed again.
        self.width_scale = 1.0
        # Letter and word spacing of a justified line, which a piece cut off
        # the item does not take.
        self.spacing = (0.0, 0.0)

    def clone(self):
        c = Item(self.font, self.points, "", self.tab, self.bold, self.kern)
        c.chars, c.trailing, c.tab_width = self.chars, self.trailing, self.tab_width
        c.width_scale = self.width_scale
        return c

    def count(self):
        return len(self.chars) + self.trailing + (1 if self.tab else 0)

    def run(self, text=""):
        return Run(font=self.font, points=self.points, dpi=96, text=text, bold=self.bold,
                   kerning=dict(KERN_TABLES[self.kern]) if self.kern else {}, width_scale=self.width_scale)

    def metrics(self):
        r = measure(self.run(self.chars + " " * self.trailing))
        size, h, extra, _ = scales(self.run())
        upem, cmap, hmtx, tt = _face(self.font)
        # Bold widens every advance, spaces too, by the outline extra.
        space = hmtx[cmap[0x20]][0] + extra
        m = {"nominal": r.nominal_width if self.chars else 0.0, "nsw": f32(f32(space) * size),
             "text": r.text_width if self.chars else 0.0, "size": size, "h": h,
             "space": f32(f32(space) * h)}
        m["width"] = f32(f32(m["text"] + f32(self.trailing * m["space"])) + (self.tab_width if self.tab else 0.0))
        # The ink box, for right alignment: the last glyph's right edge.
        if self.chars:
            total = 0
            pairs = KERN_TABLES[self.kern] if self.kern else {}
            for i, ch in enumerate(self.chars[:-1]):
                a = hmtx[cmap[ord(ch)]][0] + extra if ord(ch) in cmap else space
                p = pairs.get((ord(ch), ord(self.chars[i + 1])), 0) if ch != " " and ord(ch) in cmap else 0
                if p > 0:
                    a = int(a * p / 100)
                total += a
            last = ord(self.chars[-1])
            xmax = glyph_x_max(self.font, last)
            right = total + (xmax if xmax is not None and last != 0x20 else (space if last == 0x20 else 0))
            left = glyph_x_min(self.font, ord(self.chars[0])) if self.chars[0] != " " else 0
            ink_w = f32(f32(right - left) * h)
            ink_l = f32(f32(left) * h)
            m["ink_right"] = math.ceil(f32(ink_w + ink_l))
        else:
            m["ink_right"] = 0
        m["ascent"] = f32(f32(tt["head"].yMax) * size)
        m["descent"] = f32(f32(tt["head"].yMin) * size)
        return m

    def find_break(self, width, at_words):
        if len(self.chars) < 2:
            return -1
        m = self.metrics()
        upem, cmap, hmtx, tt = _face(self.font)
        extra = scales(self.run())[2]
        limit = f32(f32(width / m["h"]) + extra) if m["h"] else float("inf")
        total = 0
        last_space = -1
        stop = -1
        for i, ch in enumerate(self.chars):
            code = ord(ch)
            if code == 0x20:
                total += hmtx[cmap[0x20]][0]
                last_space = i
            elif code in cmap:
                total += glyph_x_max(self.font, code) if i == len(self.chars) - 1 else hmtx[cmap[code]][0] + extra
            if float(total) > limit:
                stop = i
                break
        if at_words:
            return last_space
        return len(self.chars) - 1 if stop < 0 else stop - 1


class Tabs:
    def __init__(self, default, stops):
        self.default = default if default > 0 else 30.0
        self.stops = stops

    def find(self, x):
        for pos, kind in self.stops:
            if (pos >= x) if kind in (1, 2) else (pos > f32(x + 0.999)):
                return (pos, kind), pos
        return None, f32(math.ceil(f32(f32(x + 0.01) / self.default)) * self.default)


def contribution(it):
    m = it.metrics()
    return f32(f32(m["nominal"] + f32(it.trailing * m["nsw"])) + (it.tab_width if it.tab else 0.0))


class Line:
    def __init__(self):
        self.items = []
        self.content = 0.0
        self.adjust = 0.0
        self.count = 0
        self.offset = 0.0
        self.avail, self.code = 0.0, 0


def justification(line):
    """How a justified line spreads its room: (width scale, letter spacing,
    word spacing) in pixels for every item, or None for a plain line (and a
    line with nothing to spread over, which stays left-aligned)."""
    if line.code == 3:
        if line.content == 0 or not line.items:
            return None
        return f32(line.avail / line.content), 0.0, 0.0
    if line.code not in (4, 5):
        return None
    extra = f32(line.avail - line.content)
    if line.code == 4:
        n = sum(it.count() for it in line.items)
    else:
        n = sum(it.chars.count(" ") + it.trailing for it in line.items)
    if line.items:
        n -= line.items[-1].trailing
    divisor = n - 1 if line.code == 4 else n
    if divisor <= 0:
        return None
    per = f32(extra / divisor)
    return (1.0, per, 0.0) if line.code == 4 else (1.0, 0.0, per)


def place_tab(tabs, x, item, following):
    stop_tab, stop = tabs.find(x)
    width = f32(stop - x)
    if stop_tab and stop_tab[1] in (1, 2):
        w = 0.0
        for j, it in enumerate(following):
            if j + 1 < len(following) and not it.tab:
                w = f32(w + it.metrics()["width"])
            else:
                w = f32(w + it.metrics()["text"])
                break
        if stop_tab[1] == 2:
            w = f32(w * 0.5)
        width = f32(width - w)
        least = item.metrics()["nsw"] if item.has_previous else 0.0
        width = max(width, least)
    if width == item.tab_width or not width > 0:
        return
    item.tab_width = width


def fill(line, pending, available, tabs):
    """pending: list of items (front first); returns the rest. A line that
    holds items already goes on from its content's end."""
    running = 0.0
    line.count = sum(it.count() for it in line.items)
    # Whether anything was placed or given back (re-flowing goes on while so).
    line.changed = False
    if line.items:
        running = f32(line.content + line.adjust)
        last = line.items[-1]
        if last.count() != 0:
            running = f32(running + f32(last.trailing * last.metrics()["nsw"]))
            if last.tab:
                running = f32(running + last.tab_width)
    unlimited = available in (-1.0, -2.0)
    while pending:
        it = pending[0]
        m = it.metrics()
        if not unlimited and m["nominal"] != 0 and (it.chars or it.tab) and f32(running + m["nominal"]) > available:
            break
        nxt = pending[1:]
        running = f32(running + f32(m["nominal"] + f32(it.trailing * m["nsw"])))
        if it.tab:
            it.has_previous = False  # the pending head: first in its chain
            place_tab(tabs, running, it, nxt)
            running = f32(running + it.tab_width)
        pending.pop(0)
        line.changed = True
        if not line.items or it.count() != 0:
            append_item(line, it)
        line.count += it.count()
    else:
        return finish(line, running, pending)
    l = pending[0]
    head = split(l, running, available, True)
    if head:
        running = append_head(line, head, running, tabs, False)
    else:
        v = None
        for k in range(len(line.items) - 1, -1, -1):
            x = line.items[k]
            if " " in x.chars or x.trailing or x.tab:
                v = k
                break
        if v is not None:
            while len(line.items) - 1 > v:
                x = line.items.pop()
                line.changed = True
                running = f32(running - contribution(x))
                line.count -= x.count()
                pending.insert(0, x)
            vi = line.items[v]
            if vi.trailing == 0 and not vi.tab:
                line.items.pop()
                line.changed = True
                running = f32(running - contribution(vi))
                line.count -= vi.count()
                pending.insert(0, vi)
                head = split(vi, running, available, True)
                if head:
                    running = append_head(line, head, running, tabs, True)
        else:
            head = split(l, running, available, False)
            if head:
                running = append_head(line, head, running, tabs, False)
                if l.count() == 0:
                    pending.remove(l)
    if not line.items and pending:
        head = split(pending[0], 0.0, available, False)
        if head:
            running = append_head(line, head, running, tabs, False)
            if pending[0].count() == 0:
                pending.pop(0)
        else:
            it = pending.pop(0)
            line.changed = True
            running = f32(running + contribution(it))
            append_item(line, it)
            line.count += it.count()
    return finish(line, running, pending)


def split(item, used, available, at_words):
    if used != 0 and not f32(available - used) > 0:
        return None
    f = item.find_break(f32(available - used), at_words)
    if not at_words and used == 0 and f == -1:
        f = 0
    if f < 0:
        return None
    head = item.clone()
    text = item.chars[: f + 1]
    body = text.rstrip(" ")
    head.chars, head.trailing, head.tab, head.tab_width = body, len(text) - len(body), False, 0.0
    rest = item.chars[f + 1:]
    item.chars = rest
    return head


def append_item(line, it):
    """An item joins the line's last one when they share a style and the
    last has no trailing spaces (or the new one is empty)."""
    if line.items:
        last = line.items[-1]
        same = (last.font, last.points, last.bold, last.kern) == (it.font, it.points, it.bold, it.kern)
        if same and not last.tab and not it.tab and (not last.trailing or it.count() == 0):
            if it.count():
                last.chars, last.trailing = last.chars + it.chars, it.trailing
            return
    line.items.append(it)


def append_head(line, head, running, tabs, to_stop):
    m = head.metrics()
    running = f32(running + f32(m["nominal"] + f32(head.trailing * m["nsw"])))
    line.changed = True
    append_item(line, head)
    line.count += head.count()
    return running


def finish(line, running, pending):
    for it in reversed(line.items):
        if it.count() == 0:
            continue
        m = it.metrics()
        line.adjust = f32(m["nominal"] - m["nominal"])
        running = f32(running - f32(f32(line.adjust + f32(it.trailing * m["nsw"])) + (it.tab_width if it.tab else 0.0)))
        break
    line.content = running
    return pending


def width(doc, para, first):
    avail = doc["wrap"]
    if avail in (-1.0, -2.0):
        return avail
    avail = f32(avail - f32(doc["marginLeft"] + doc["marginRight"] + para["left"] + para["right"]))
    avail = f32(avail - (para["lineIndent"] if para["indentFirst"] == first else 0))
    return f32(avail - para.get("box", 0)) if first else avail


def spacing(para, a, b):
    if a == 0:
        return a, b
    value, divisor, multiple = para["spacing"]
    s = f32(value / divisor) if divisor else f32(value)
    if multiple:
        m = s
        b1 = f32(b * m)
        a = f32(a - f32(b1 * f32(0.2)))
        b = f32(f32(b1 * f32(0.8)) + f32(f32(m - 1.0) * a))
    elif value != 0:
        p = f32(s * POINT_SCALE)
        above, below = f32(p * f32(0.8)), f32(p * f32(0.2))
        if above > 0:
            a, b = max(a, above), max(b, below)
        elif above < 0:
            a, b = -above, -below
    return a, b


# Number words, as the numbered bullets write them.
WORDS = ["", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve",
         "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"]
ORDINALS = ["", "First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth", "Ninth", "Tenth",
            "Eleventh", "Twelfth", "Thirteenth", "Fourteenth", "Fifteenth", "Sixteenth", "Seventeenth",
            "Eighteenth", "Nineteenth"]
ROMAN = [(10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")]


def number_text(style, n):
    """A paragraph number (1 to 19) in the eight styles: decimal, with an
    ordinal suffix, roman, letters and words (lower, then upper)."""
    assert 1 <= n < 20
    if style == 0:
        return str(n)
    if style == 1:
        return str(n) + ({1: "st", 2: "nd", 3: "rd"}.get(n, "th") if n not in (11, 12, 13) else "th")
    if style in (2, 3):
        out, rest = "", n
        for value, letters in ROMAN:
            while rest >= value:
                out, rest = out + letters, rest - value
        return out.upper() if style == 3 else out
    if style in (4, 5):
        return chr((ord("A") if style == 5 else ord("a")) + n - 1)
    return (WORDS if style == 6 else ORDINALS)[n]


def number_bullets(doc):
    """Numbered bullets count the paragraphs of a run of numbered ones from
    1; any other paragraph starts the count again."""
    counter = 1
    for para in doc["paras"]:
        bullet = para.get("bullet")
        if bullet and bullet[0] == "number":
            _, font, points, style, prefix, suffix = bullet
            para["bullet_text"] = prefix + number_text(style, counter) + suffix
            counter += 1
        else:
            para["bullet_text"] = (bullet[3] if bullet[0] == "text" else "") if bullet else None
            counter = 1


def bullet_box(para, tabs):
    """The bullet's box: 30 pixels, or, when its ink reaches the box's edge,
    the box plus the next tab stop after the overflow. A bullet kept through
    edits ("grown", which moves with it) keeps its box: nothing shrinks it."""
    bullet = para.get("bullet")
    if not bullet:
        return 0
    box = para.get("grown", 30)
    if bullet[0] == "picture":
        # Fitted to the first run's text: only ever made smaller, to 0.68 of
        # its ascent; a wider picture than the box would move to a tab stop.
        _, _, w, h = bullet
        a = f32(Item(*para["runs"][0]).metrics()["ascent"] * f32(0.68))
        scale = f32(a / h) if f32(a + 1.0) < h else 1.0
        assert f32(w * scale) <= box, "a picture bullet wider than its box"
        para["picture_scale"] = scale
        return box
    text = para["bullet_text"]
    ink = Item(bullet[1], bullet[2], text, False).metrics()["ink_right"] if text.strip(" ") else 0
    if ink >= box:
        box += int(tabs.find(f32(ink - box))[1])
    if "grown" in para:
        para["grown"] = box
    return box


def fresh_lines(doc, para, tabs):
    """A paragraph's runs flowed into lines from scratch."""
    pending = [Item(*r) for r in para["runs"]]
    lines = []
    while True:
        line = Line()
        pending = fill(line, pending, width(doc, para, not lines), tabs)
        lines.append(line)
        if not pending:
            break
    # The last line gives what fits back to the one before it.
    if len(lines) > 1 and any(" " in it.chars or it.trailing or it.tab for it in lines[-1].items):
        rest = fill(lines[-2], list(lines[-1].items), width(doc, para, len(lines) == 2), tabs)
        lines[-1] = Line()
        if rest:
            while rest:
                line = Line()
                rest = fill(line, rest, width(doc, para, False), tabs)
                lines.append(line)
            lines = [l for l in lines if l.items]
        else:
            lines.pop()
    return lines


def layout(doc, placed=None):
    """The lines' records; with a list given, also each line as placed:
    (line, baseline, x of its first item, top, spaced ascent and descent,
    paragraph index). Paragraphs that hold lines already (kept through
    edits) are placed as they stand."""
    out = []
    y = float(doc["marginTop"])
    previous = None
    number_bullets(doc)
    for para_index, para in enumerate(doc["paras"]):
        tabs = Tabs(para["defaultTab"], para["tabs"])
        para["box"] = bullet_box(para, tabs)
        kept = para.get("lines") is not None
        if kept:
            lines = para["lines"]
        else:
            lines = fresh_lines(doc, para, tabs)
            if doc.get("keep"):
                para["lines"] = lines
        gap = para["spaceBefore"] if previous is None else max(f32(para["spaceBefore"] - previous["spaceAfter"]), 0.0)
        y = f32(y + gap)
        start = 0
        for k, line in enumerate(lines):
            first = k == 0
            justify = k + 1 < len(lines)
            # Kept lines keep the alignment of the edit that last aligned them.
            if not kept:
                align(doc, para, line, first, justify)
            ascent = max([0.0] + [it.metrics()["ascent"] for it in line.items])
            descent = max([0.0] + [-it.metrics()["descent"] for it in line.items])
            sa, sd = spacing(para, ascent, descent)
            out.append((start, line.count, y, f32(y + sa), sa, sd, line.offset))
            if placed is not None:
                x = f32(doc["marginLeft"] + para["left"]) + (para["lineIndent"] if para["indentFirst"] == first else 0)
                if first:
                    x = f32(x + para["box"])  # the text stands after the bullet's box
                placed.append((line, f32(y + sa), f32(x + line.offset), y, sa, sd, para_index))
            start += line.count
            y = f32(y + f32(sa + sd))
        y = f32(y + para["spaceAfter"])
        previous = para
    return out


def align(doc, para, line, first, justify):
    avail = doc["wrap"]
    if avail in (-1.0, -2.0):
        avail = float(doc["frameWidth"])
    avail = f32(avail - f32(doc["marginLeft"] + doc["marginRight"] + para["left"] + para["right"]))
    avail = f32(avail - (para["lineIndent"] if para["indentFirst"] == first else 0))
    if first:
        avail = f32(avail - para.get("box", 0))
    code = para["alignment"]
    if not justify and code > 3:
        code = 0
    line.avail, line.code = avail, code
    content = line.content
    if code == 1 and line.items:
        # The line is placed by the whole-pixel ink box of its last item
        # (a piece, when edits cut a run at a line end).
        m = line.items[-1].metrics()
        content = f32(content + f32(m["ink_right"] - m["nominal"]))
        line.offset = f32(avail - content)
    elif code == 2:
        line.offset = f32(f32(avail - content) * f32(0.5))
    else:
        line.offset = 0.0
    spread = justification(line)
    for it in line.items:
        it.width_scale = spread[0] if code == 3 and spread else 1.0
        it.spacing = spread[1:] if spread else (0.0, 0.0)


_style_rng = random.Random(0)
_bullet_rng = random.Random(0)
BULLET_CHARS = ["\u2022", "-", "\u2013", ">>", "*"]


def random_doc(rng, fonts):
    words = ["a", "to", "the", "text", "lines", "break", "paragraph", "spacing", "alignment", "x"]
    doc = {"wrap": rng.choice([120.0, 200.0, 333.0, 500.0, -1.0, -2.0]), "marginLeft": rng.choice([0, 5]),
           "marginRight": rng.choice([0, 7]), "marginTop": rng.choice([0, 3]), "frameWidth": 400, "paras": []}
    for _ in range(rng.randint(1, 4)):
        para = {"left": rng.choice([0, 0, 10]), "right": rng.choice([0, 0, 6]), "lineIndent": rng.choice([0, 0, 15]),
                "indentFirst": rng.choice([True, False]), "spaceBefore": rng.choice([0.0, 4.0, 12.0]),
                "spaceAfter": rng.choice([0.0, 8.0]),
                "spacing": rng.choice([(0, 1, False), (1, 1, True), (3, 2, True), (14, 1, False), (-12, 1, False)]),
                "alignment": rng.randint(0, 5), "defaultTab": rng.choice([30.0, 48.0]),
                "tabs": rng.choice([[], [(80.0, 0)], [(150.0, 1), (60.0, 0)], [(120.0, 2)]]), "runs": []}
        size = 0
        for _ in range(rng.randint(1, 6)):
            font = rng.choice(fonts)
            points = rng.choice([s for s in (8.0, 10.0, 12.0, 14.0) if s != size])
            size = points
            text = " ".join(rng.choice(words) for _ in range(rng.randint(1, 8)))
            text += rng.choice(["", " ", " "])
            tab = rng.random() < 0.15
            # Drawn apart, so the documents of the seed stay what they were.
            bold = _style_rng.random() < 0.2
            kern = _style_rng.choice([None, None, "Kernalpha", "Kernbeta"])
            para["runs"].append((font, points, text, tab, bold, kern))
        # Drawn apart too: a text bullet, a numbered one, or none.
        kind = _bullet_rng.choice([None, None, "text", "number", "number"])
        if kind == "text":
            para["bullet"] = ("text", _bullet_rng.choice(fonts), _bullet_rng.choice([9.0, 12.0, 20.0]),
                              _bullet_rng.choice(BULLET_CHARS))
        elif kind == "number":
            para["bullet"] = ("number", _bullet_rng.choice(fonts), _bullet_rng.choice([9.0, 12.0]),
                              _bullet_rng.randint(0, 7), _bullet_rng.choice(["", "(", "%"]),
                              _bullet_rng.choice([".", ")", "", " %d%%"]))
        doc["paras"].append(para)
    return doc


def write_document(out, doc):
    """The doc, para and run lines of a document."""
    out.write("doc\t%r\t%d\t%d\t%d\t%d\n" % (doc["wrap"], doc["marginLeft"], doc["marginRight"], doc["marginTop"],
                                          doc["frameWidth"]))
    for para in doc["paras"]:
        out.write("para\t%s\n" % _para_fields(para))
        for font, points, text, tab, *style in para["runs"]:
            bold, kern = (list(style) + [False, None])[:2]
            pairs = ",".join("%d:%d:%d" % (a, b, v) for (a, b), v in sorted(KERN_TABLES[kern].items())) if kern else "-"
            out.write("run\t%s\t%r\t%s\t%d\t%d\t%s\t%s\n" % (font, points, text.encode("utf-16-le").hex(), int(tab),
                                                            int(bold), kern or "-", pairs))


def _para_fields(para):
    tabs = ",".join("%r:%d" % t for t in para["tabs"]) or "-"
    v, d, m = para["spacing"]
    return "%d\t%d\t%d\t%d\t%r\t%r\t%d\t%d\t%d\t%d\t%r\t%s\t%s" % (
        para["left"], para["right"], para["lineIndent"], int(para["indentFirst"]), para["spaceBefore"],
        para["spaceAfter"], v, d, int(m), para["alignment"], para["defaultTab"], tabs,
        _bullet_fields(para.get("bullet")))


def _hex(text):
    return text.encode("utf-16-le").hex() or "-"


def _bullet_fields(bullet):
    if not bullet:
        return "-"
    if bullet[0] == "text":
        return "text\t%s\t%r\t%s" % (bullet[1], bullet[2], _hex(bullet[3]))
    if bullet[0] == "picture":
        return "picture\t%s\t%d\t%d" % bullet[1:]
    _, font, points, style, prefix, suffix = bullet
    return "number\t%s\t%r\t%d\t%s\t%s" % (font, points, style, _hex(prefix), _hex(suffix))


def carets(doc):
    """Caret rectangles (position in half characters, left, top, bottom) of
    the characters of text runs: the character's x from the line's start
    (on justified lines with the item's width scale or spacing), the bottom
    the run's descent below the baseline, the height nine tenths of the
    run's ascent and descent. Justified lines holding tabs are left out."""
    placed = []
    layout(doc, placed)
    out = []
    counter = 0
    for k, (line, baseline, x, top, sa, sd, para_index) in enumerate(placed):
        para = doc["paras"][para_index]
        last_of_para = k + 1 == len(placed) or placed[k + 1][6] != para_index
        spread = justification(line)
        shown = spread is None or not any(it.tab for it in line.items)
        pen = f32(x)
        start = counter
        for item in line.items:
            m = item.metrics()
            run = item.run(item.chars + " " * item.trailing)
            # What the line's alignment last gave the item.
            own = (item.width_scale,) + item.spacing
            own = None if own == (1.0, 0.0, 0.0) else own
            if own:
                run.width_scale, run.letter_spacing, run.word_spacing = own
            result = measure(run)
            h = scales(run)[1]
            if shown and item.chars:
                bottom = f32(baseline - m["descent"])
                height = f32(f32(m["ascent"] - m["descent"]) * f32(0.9))
                for c in range(len(item.chars)):
                    left = pen if c == 0 else f32(pen + f32(h * result.positions[c - 1]))
                    out.append((2 * (start + c), left, f32(bottom - height), bottom))
            start += item.count()
            if own:
                # The run's width: text, spacing, trailing spaces.
                body = f32(result.text_width + result.spacing_total) if item.chars else 0.0
                space = f32(result.space_width + result.extra_per_space)
                pen = f32(pen + f32(body + f32(item.trailing * space)))
            else:
                pen = f32(pen + m["width"])
        counter += line.count
        if last_of_para:
            counter += 1  # the paragraph's end
    return out


def _style(run):
    font, points, _, tab, *rest = run
    bold, kern = (list(rest) + [False, None])[:2]
    return font, points, tab, bold, kern


def edit_doc(doc, k, n, typed):
    """The document after deleting n characters at character k (paragraph
    ends count one each; a deleted end joins the next paragraph) and then
    inserting the run typed there, whose line feeds (pasted text) end
    paragraphs; None when the edit would leave a paragraph or a run empty
    of text or put two runs of one style side by side (which the engine may
    merge). A paragraph keeps its settings; a join takes the bullet of the
    paragraph whose end it keeps; the paragraphs a paste makes take the
    settings and bullet of the paragraph pasted into."""
    # (style, (run, index), character), or None at a paragraph's end.
    chars = []
    firsts = []
    number = 0
    starts = []
    for index, para in enumerate(doc["paras"]):
        starts.append(len(chars))
        for i, run in enumerate(para["runs"]):
            if i == 0:
                firsts.append((len(chars), len(chars) + len(run[2])))
            chars += [(_style(run), (number, j), ch) for j, ch in enumerate(run[2])]
            number += 1
        chars.append(None)
    # The paragraph each remaining paragraph end closes.
    ends = [i for i, c in enumerate(chars) if c is None]
    kept = [j for j, at in enumerate(ends) if not k <= at < k + n]
    # The paragraph each remaining paragraph keeps the settings of.
    heads = [j for j, at in enumerate(starts) if not (j and k <= at - 1 < k + n)]
    if not 0 <= k or k + n >= len(chars):
        return None
    # A paragraph keeps its first item, emptied, whose extents still count:
    # a deletion from a paragraph's start over its whole first run leaves
    # that run empty (a first run of a paragraph joined to the one before
    # is no first any more and goes). Typing beside an emptied first item
    # is left out: the engine may take the typed text into it.
    emptied = None
    for j, (a, b) in enumerate(firsts):
        if a == k and (b <= k + n or a == b):
            first_run = doc["paras"][j]["runs"][0]
            emptied = (_style(first_run), j)
        elif n and k < a and b <= k + n and not k <= a - 1:
            return None
    if emptied is not None and typed:
        return None
    if emptied is not None and not n:
        emptied = None
    chars = chars[:k] + chars[k + n:]
    if emptied is not None:
        chars.insert(k, ("empty", emptied[0]))
    # Each end: (the paragraph whose bullet it keeps, the one whose settings
    # the next paragraph takes).
    marks = [(j, heads[i + 1] if i + 1 < len(heads) else None) for i, j in enumerate(kept)]
    marks.reverse()
    if typed:
        into = kept[sum(1 for c in chars[:k] if c is None)]
        made = [(_style(typed), (number, j), ch) if ch != "\n" else ("break", into)
                for j, ch in enumerate(typed[2])]
        chars = chars[:k] + made + chars[k:]
    paras, runs, closing, pasted_ends = [], [], [], []
    for c in chars:
        if c is not None and c[0] == "empty":
            runs.append([c[1], [], None, set()])
            continue
        if c is None or c[0] == "break":
            if not runs:
                return None
            paras.append(runs)
            closing.append(marks.pop() if c is None else (c[1], c[1]))
            pasted_ends.append(c is not None)
            runs = []
        elif runs and runs[-1][2] == (c[1][0], c[1][1] - 1):
            # The next character of the same run (or piece of it).
            runs[-1][1].append(c[2])
            runs[-1][2] = c[1]
        else:
            runs.append([c[0], [c[2]], c[1], set()])
    out = dict(doc)
    out["paras"] = []
    # The paragraphs that follow a pasted line feed.
    out["pasted"] = [i + 1 for i, c in enumerate(pasted_ends) if c]
    for i, runs in enumerate(paras):
        for a, b in zip(runs, runs[1:]):
            if a[0] == b[0]:
                return None
        made = []
        for (font, points, tab, bold, kern), text, at, _ in runs:
            text = "".join(text)
            if not text.strip(" ") and not (at is None and not made):
                return None
            made.append((font, points, text, tab, bold, kern))
        para = dict(doc["paras"][closing[i - 1][1] if i else 0])
        para.pop("bullet", None)
        if doc["paras"][closing[i][0]].get("bullet"):
            para["bullet"] = doc["paras"][closing[i][0]]["bullet"]
        para["runs"] = made
        out["paras"].append(para)
    return out


# ---- edits as the engine makes them: lines kept, only what changed re-flowed ----

def _text(it):
    return it.chars + " " * it.trailing


def _set_text(it, text):
    body = text.rstrip(" ")
    it.chars, it.trailing = body, len(text) - len(body)


def measure_line(line):
    """A line's count and content width after items left it or shrank."""
    line.count = sum(it.count() for it in line.items)
    line.adjust = 0.0
    finish(line, sum((contribution(it) for it in line.items), 0.0), [])


class Edits:
    """The document as the engine holds it between edits: paragraphs of
    lines of items (pieces of runs stay apart until they merge again)."""

    def __init__(self, doc):
        self.doc = doc
        self.paras = doc["paras"]

    def tabs(self, para):
        return Tabs(para["defaultTab"], para["tabs"])

    def avail(self, para, lines, line):
        return width(self.doc, para, lines.index(line) == 0)

    def find(self, k):
        """The item holding character k (at a paragraph's end its last item)."""
        a = 0
        for para in self.paras:
            lines = para["lines"]
            for li, line in enumerate(lines):
                for ii, it in enumerate(line.items):
                    d = it.count()
                    last = li + 1 == len(lines) and ii + 1 == len(line.items)
                    if k < a + d or (last and k <= a + d):
                        return para, line, it, k - a
                    a += d
            a += 1
        return None

    def locate(self, it):
        for para in self.paras:
            for line in para["lines"]:
                for ii, x in enumerate(line.items):
                    if x is it:
                        return para, line, ii
        return None

    def next_item(self, it):
        seen = False
        for para in self.paras:
            for line in para["lines"]:
                for x in line.items:
                    if seen:
                        return x
                    seen = x is it
        return None

    def remove_if_empty(self, it):
        if it.count() != 0:
            return
        found = self.locate(it)
        if not found:
            return
        para, line, ii = found
        if ii == 0 and para["lines"][0] is line:
            return  # a paragraph keeps one item
        line.items.pop(ii)
        if not line.items:
            para["lines"].remove(line)
        else:
            measure_line(line)

    def cut_after(self, para, line, it):
        at = next(i for i, x in enumerate(line.items) if x is it)
        rest = line.items[at + 1:]
        del line.items[at + 1:]
        return rest

    def cut_following(self, para, line):
        lines = para["lines"]
        at = lines.index(line)
        rest = lines[at + 1:]
        del lines[at + 1:]
        return rest

    def delete(self, k, n):
        """Deletes n characters at k: (pending items, following lines)."""
        para, line, it, offset = self.find(k)
        if n <= 0:
            pending = self.cut_after(para, line, it)
            text = _text(it)
            if offset < len(text):
                tail = it.clone()
                _set_text(tail, text[offset:])
                _set_text(it, text[:offset])
                pending.insert(0, tail)
            measure_line(line)
            following = self.cut_following(para, line)
            self.remove_if_empty(it)
            return pending, following
        left = n
        current = it
        while True:
            para, line, _ = self.locate(current)
            text = _text(current)
            offset = min(offset, len(text))
            d = len(text) - offset
            if d >= left:
                pending = []
                if d > left:
                    tail = current.clone()
                    _set_text(tail, text[offset + left:])
                    pending.append(tail)
                _set_text(current, text[:offset])
                pending += self.cut_after(para, line, current)
                measure_line(line)
                following = self.cut_following(para, line)
                self.remove_if_empty(current)
                return pending, following
            _set_text(current, text[:offset])
            left -= d
            nxt = self.next_item(current)
            nxt_para = self.locate(nxt)[0] if nxt else None
            if nxt is None or nxt_para is not para:
                left -= 1  # the paragraph end
                following = self.paras[self.paras.index(para) + 1] if para is not self.paras[-1] else None
                if following is not None:
                    for key in ("bullet", "grown"):
                        if key in following:
                            para[key] = following[key]
                        else:
                            para.pop(key, None)
                    chain = following["lines"]
                    self.paras.remove(following)
                    if left > 0:
                        para["lines"] += chain
                    else:
                        self.remove_if_empty(current)
                        if self.locate(current):
                            measure_line(line)
                        return [], chain
            self.remove_if_empty(current)
            if self.locate(current):
                measure_line(line)
            if nxt is None or left <= 0:
                return [], []
            current, offset = nxt, 0

    def flow_into(self, para, line, pending):
        lines = para["lines"]
        tabs = self.tabs(para)
        pending = fill(line, pending, self.avail(para, lines, line), tabs)
        while pending:
            before = (pending[0], pending[0].count())
            nl = Line()
            lines.insert(lines.index(line) + 1, nl)
            line = nl
            pending = fill(line, pending, self.avail(para, lines, line), tabs)
            if pending and (pending[0], pending[0].count()) == before and not line.items:
                pending = []
        return line

    def fill_moved(self, para, line, items):
        """Fills line from items; whether anything moved into it."""
        rest = fill(line, items, self.avail(para, para["lines"], line), self.tabs(para))
        return rest, line.changed

    def align_lines(self, para, start, end):
        """Aligns the lines from start up to end (None: the paragraph's last)."""
        lines = para["lines"]
        if start not in lines:
            return
        stop = lines.index(end) if end in lines else len(lines)
        for k in range(lines.index(start), stop):
            align(self.doc, para, lines[k], k == 0, k + 1 < len(lines))

    def layout_items(self, para, line, pending, following):
        lines = para["lines"]
        start = line
        if pending:
            line = self.flow_into(para, line, pending)
        if following:
            if not line.items:
                at = lines.index(line)
                lines[at:at + 1] = following
                line = None
                start = following[0]
            else:
                at = lines.index(line)
                lines[at + 1:at + 1] = following
        if line is not None and lines.index(line) > 0 and any(
                " " in it.chars or it.trailing or it.tab for it in line.items):
            previous = lines[lines.index(line) - 1]
            self.pull_up(para, previous, line)
            if line not in lines:
                line = start = previous
        end = None
        if line is not None and lines.index(line) + 1 < len(lines):
            end = self.reflow(para, line)
        if start is end and end is not None:
            k = lines.index(end)
            end = lines[k + 1] if k + 1 < len(lines) else None
        self.align_lines(para, start, end)

    def pull_up(self, para, previous, line):
        items = list(line.items)
        line.items = []
        measure_line(line)
        items, _ = self.fill_moved(para, previous, items)
        if items:
            self.flow_into(para, line, items)
        if not line.items:
            para["lines"].remove(line)

    def reflow(self, para, line):
        lines = para["lines"]
        current = line
        at = lines.index(current)
        q = lines[at + 1] if at + 1 < len(lines) else None
        while q is not None:
            items = list(q.items)
            q.items = []
            measure_line(q)
            items, moved = self.fill_moved(para, current, items)
            qa = lines.index(q)
            after = lines[qa + 1] if qa + 1 < len(lines) else None
            if not moved:
                if items:
                    self.flow_into(para, q, items)
                ca = lines.index(current)
                while ca + 1 < len(lines) and not lines[ca + 1].items:
                    lines.pop(ca + 1)
                return lines[ca + 1] if ca + 1 < len(lines) else None
            if items:
                current = self.flow_into(para, q, items)
            else:
                lines.remove(q)
            q = after
        return None

    def lay_out_again(self, para):
        chain = [it for line in para["lines"] for it in line.items]
        first = para["lines"][0]
        first.items = []
        measure_line(first)
        para["lines"] = [first]
        self.layout_items(para, first, chain, [])

    def typed_item(self, typed):
        font, points, text, tab = typed[:4]
        return Item(font, points, text, tab)

    def edit(self, k, n, typed, new_paras):
        """The engine's steps for one edit; new_paras: the settings of the
        paragraphs the edit leaves (from edit_doc)."""
        para, line, it, _ = self.find(k)
        lines = para["lines"]
        previous = lines[lines.index(line) - 1] if lines.index(line) > 0 else None
        count = len(self.paras)
        pending, following = self.delete(k, n)
        crossed = len(self.paras) < count
        pieces = typed[2].split("\n") if typed else []
        if line in para["lines"]:
            into = line
        else:
            into = previous
        assert into is not None
        number_bullets(self.doc)
        for p in self.paras:
            p["box"] = bullet_box(p, self.tabs(p))
        if len(pieces) > 1:
            self.layout_items(para, into, [Item(typed[0], typed[1], pieces[0], False)], [])
            at = self.paras.index(para)
            for i, piece in enumerate(pieces[1:], 1):
                made = {key: v for key, v in new_paras[at + i].items() if key not in ("lines", "grown")}
                made["grown"] = 30
                first = Line()
                made["lines"] = [first]
                self.paras.insert(at + i, made)
                last = i + 1 == len(pieces)
                number_bullets(self.doc)
                made["box"] = bullet_box(made, self.tabs(made))
                chain = [Item(typed[0], typed[1], piece, False)] + (pending if last else [])
                self.layout_items(made, first, chain, following if last else [])
        else:
            if pieces:
                pending = [Item(typed[0], typed[1], pieces[0], False)] + pending
            self.layout_items(para, into, pending, following)
        if into in para["lines"] and para["lines"].index(into) > 0:
            start = para["lines"][para["lines"].index(into) - 1]
            self.align_lines(para, start, self.reflow(para, start))
        if crossed and para.get("bullet"):
            number_bullets(self.doc)
            para["box"] = bullet_box(para, self.tabs(para))
            self.lay_out_again(para)


def write_layout(out, doc):
    for line in layout(doc):
        out.write("line\t%d\t%d\t%r\t%r\t%r\t%r\t%r\n" % line)
    for caret in carets(doc):
        out.write("caret\t%d\t%r\t%r\t%r\n" % caret)


def write_edits(path, seed, count, fonts):
    """Random documents (one paragraph style, no tabs; each paragraph its
    own bullet; every alignment) and edit sequences: deletions within and
    across runs, lines and paragraph ends (a join takes the bullet of the paragraph whose end
    it keeps) and over a paragraph's whole first run (kept emptied), words typed in as runs of their own and pasted lines (each
    line feed ends a paragraph), each step with what the document must then
    be:

        break para fields    (one for each paragraph a paste makes)
        edit  character count font points text(hex)   (text "-": none)
        line / caret lines, then "step"

    The lines are those the engine's edit steps leave (Edits): only what
    an edit cut is flowed again, so lines past an unchanged line end keep
    their earlier layout and the pieces of a cut run stay items of their own.
    """
    rng = random.Random(seed)
    words = ["a", "to", "the", "text", "lines", "break", "paragraph", "spacing", "x"]
    with open(path, "w") as out:
        for _ in range(count):
            doc = random_doc(rng, fonts)
            first = doc["paras"][0]
            for para in doc["paras"]:
                # Each paragraph keeps its own bullet (joins move them).
                para.update({k: v for k, v in first.items() if k not in ("runs", "bullet")})
                para["runs"] = [(f, p, t, False, *rest) for f, p, t, _, *rest in para["runs"]]
            if edit_doc(doc, 0, 0, None) is None:
                continue
            write_document(out, doc)
            # The engine keeps its lines (and bullets their boxes) between edits.
            doc["keep"] = True
            for para in doc["paras"]:
                para["grown"] = 30
            layout(doc)
            edits = Edits(doc)
            for _ in range(10):
                total = sum(len(r[2]) for para in doc["paras"] for r in para["runs"]) + len(doc["paras"])
                for _ in range(20):
                    k = rng.randrange(total)
                    n = rng.choice([0, 1, 2, 5, 12, 30])
                    typed = None
                    if rng.random() < 0.15:
                        # A deletion from a paragraph's start over its first
                        # run, which the paragraph keeps emptied.
                        at = rng.randrange(len(doc["paras"]))
                        k = sum(len(r[2]) for para in doc["paras"][:at] for r in para["runs"]) + at
                        n = len(doc["paras"][at]["runs"][0][2]) + rng.choice([0, 0, 3])
                    elif rng.random() < 0.6:
                        typed = (rng.choice(fonts), 9.0, rng.choice([" ", ""]) + rng.choice(words) + " ", False)
                    elif rng.random() < 0.5:
                        lines = [rng.choice(words) + rng.choice(["", " "]) for _ in range(rng.randint(2, 3))]
                        typed = (rng.choice(fonts), 9.0, "\n".join(lines), False)
                    if n == 0 and typed is None:
                        continue
                    edited = edit_doc(doc, k, n, typed)
                    if edited is not None:
                        break
                else:
                    continue
                edits.edit(k, n, typed, edited["paras"])
                assert len(edits.paras) == len(edited["paras"])
                for para, settings in zip(edits.paras, edited["paras"]):
                    kept = {key: para[key] for key in ("lines", "grown") if key in para}
                    para.clear()
                    para.update(settings)
                    para.pop("grown", None)
                    para.update(kept)
                    held = "".join(_text(it) for line in para["lines"] for it in line.items)
                    assert held == "".join(r[2] for r in para["runs"]), (held, para["runs"])
                edited["paras"] = edits.paras
                edits.doc = doc = edited
                for i in doc.pop("pasted"):
                    out.write("break\t%s\n" % _para_fields(doc["paras"][i]))
                out.write("edit\t%d\t%d\t%s\t%r\t%s\n" % (k, n, typed[0] if typed else "-",
                                                           typed[1] if typed else 0.0,
                                                           typed[2].encode("utf-16-le").hex() if typed else "-"))
                write_layout(out, doc)
                out.write("step\n")
            out.write("end\n")


def main():
    if sys.argv[1] == "--edits":
        write_edits(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:])
        return
    path, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    fonts = sys.argv[4:]
    rng = random.Random(seed)
    _style_rng.seed(seed + 1)
    _bullet_rng.seed(seed + 2)
    with open(path, "w") as out:
        for _ in range(count):
            doc = random_doc(rng, fonts)
            result = layout(doc)
            write_document(out, doc)
            for line in result:
                out.write("line\t%d\t%d\t%r\t%r\t%r\t%r\t%r\n" % line)
            for caret in carets(doc):
                out.write("caret\t%d\t%r\t%r\t%r\n" % caret)
            out.write("end\n")


if __name__ == "__main__":
    main()
