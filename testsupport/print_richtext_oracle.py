"""An independent model of rich text printed on a sheet: the fixture
documents as runs (font, points, colour, bold, italic, underline) in
paragraphs of one line, written out as RTF, and where each run's ink must
stand on the printed page raster. Faces come from fontconfig (fc-match),
metrics from the font files (fontTools): pen positions from the advances,
ink from the glyph boxes, a line from the largest head box above and below
the baseline, spaced singly (a fifth of the descent taken off).

    print_richtext_oracle.py write DIR
        writes DIR/styled.rtf and DIR/long.rtf
    print_richtext_oracle.py check DPI LEFT TOP RIGHT BOTTOM STYLED.png LONG1.png ...
        prints "ok", or one line for each difference found
"""
import subprocess
import sys

from fontTools.ttLib import TTFont
from PIL import Image

# Colours as RGB; each run's ink is found by the channel pattern its blend
# with white paper keeps (grey, red, green, blue, magenta).
BLACK, RED, GREEN, BLUE, MAGENTA = (0, 0, 0), (255, 0, 0), (0, 128, 0), (0, 0, 255), (255, 0, 255)
COLOURS = [BLACK, RED, GREEN, BLUE, MAGENTA]

# (alignment, [(family, points, colour, bold, italic, underline, text)])
STYLED = [
    ("l", [("Arial", 24, BLACK, 0, 0, 0, "Plain "), ("Arial", 24, RED, 0, 0, 0, "Red "),
           ("Arial", 24, BLUE, 1, 0, 0, "Bold")]),
    ("l", [("Times New Roman", 36, GREEN, 0, 0, 0, "Serif "), ("Arial", 12, MAGENTA, 0, 0, 0, "small")]),
    ("c", [("Arial", 24, RED, 0, 1, 0, "Centred")]),
    ("l", [("Arial", 24, BLACK, 0, 0, 1, "Under "), ("Arial", 24, BLUE, 0, 0, 0, "plain")]),
    ("r", [("Arial", 24, GREEN, 0, 0, 0, "Right")]),
]
LONG = [("l", [("Arial", 24, BLACK, 0, 0, 0, "Line %02d" % n)]) for n in range(1, 41)]
TOLERANCE = 3


def rtf(paragraphs):
    families = []
    for _, runs in paragraphs:
        for r in runs:
            if r[0] not in families:
                families.append(r[0])
    out = ["{\\rtf1\\ansi\\deff0{\\fonttbl"]
    out += ["{\\f%d %s;}" % (i, f) for i, f in enumerate(families)]
    out.append("}{\\colortbl;" + "".join("\\red%d\\green%d\\blue%d;" % c for c in COLOURS) + "}\n")
    for align, runs in paragraphs:
        out.append("\\pard\\q%s" % align)
        for family, points, colour, bold, italic, underline, text in runs:
            out.append("{\\f%d\\fs%d\\cf%d%s%s%s %s}" % (
                families.index(family), points * 2, COLOURS.index(colour) + 1, "\\b" if bold else "",
                "\\i" if italic else "", "\\ul" if underline else "", text))
        out.append("\\par\n")
    out.append("}")
    return "".join(out)


_faces = {}


def face(family, bold, italic):
    key = (family, bold, italic)
    if key not in _faces:
        pattern = family + (":bold" if bold else "") + (":italic" if italic else "")
        path = subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True, text=True,
                              check=True).stdout
        font = TTFont(path)
        _faces[key] = (font["head"].unitsPerEm, font.getBestCmap(), font["hmtx"].metrics, font["glyf"],
                       font["head"])
    return _faces[key]


class Placed:
    """One run on the sheet: its pen box and its ink box (pixels)."""

    def __init__(self, run, dpi):
        family, points, colour, bold, italic, underline, text = run
        upem, cmap, hmtx, glyf, head = face(family, bold, italic)
        self.run, self.colour, self.underline, self.text = run, colour, underline, text
        self.scale = dpi * points / (72.0 * upem)
        self.ascent, self.descent = head.yMax * self.scale, -head.yMin * self.scale
        pen, ink = 0, None
        for ch in text:
            name = cmap[ord(ch)]
            g = glyf[name]
            if g.numberOfContours != 0:
                box = (pen + g.xMin, g.yMin, pen + g.xMax, g.yMax)
                ink = box if ink is None else (min(ink[0], box[0]), min(ink[1], box[1]),
                                               max(ink[2], box[2]), max(ink[3], box[3]))
            pen += hmtx[name][0]
        self.width = pen * self.scale
        self.body = (pen - sum(hmtx[cmap[32]][0] for _ in text[len(text.rstrip(" ")):])) * self.scale
        self.ink = ink

    def box(self, x, baseline):
        s = self.scale
        return (x + self.ink[0] * s, baseline - self.ink[3] * s, x + self.ink[2] * s, baseline - self.ink[1] * s)


def layout(paragraphs, dpi, area, first_top=None):
    """Each line's top and height, and each run's ink box, one page."""
    left, top, right, _ = area
    y = top if first_top is None else first_top
    lines = []
    for align, runs in paragraphs:
        placed = [Placed(r, dpi) for r in runs]
        # Single spacing as a multiple of 1: a fifth of the descent moves
        # above the baseline and comes off the line.
        a, b = max(p.ascent for p in placed), max(p.descent for p in placed)
        ascent, height = a - 0.2 * b, a + 0.6 * b
        width = sum(p.width for p in placed[:-1]) + placed[-1].body
        x = left + {"l": 0, "c": (right - left - width) / 2, "r": right - left - width}[align]
        boxes = []
        for p in placed:
            boxes.append((p, p.box(x, y + ascent), x))
            x += p.width
        lines.append((y, height, y + ascent, boxes))
        y += height
    return lines


def kind(rgb):
    r, g, b = rgb[:3]
    if r == g == b:
        return None if r == 255 else BLACK
    if g == b and r > g:
        return RED
    if r == b and g > r:
        return GREEN
    if r == g and b > r:
        return BLUE
    if r == b and r > g:
        return MAGENTA
    return "other"


def ink_boxes(image, top, bottom):
    """Per colour class, the box of the pixels of that class in the rows."""
    w, _ = image.size
    px = image.load()
    found, exact = {}, {}
    for y in range(max(0, int(top)), int(bottom)):
        for x in range(w):
            rgb = px[x, y][:3]
            k = kind(rgb)
            if k is None:
                continue
            b = found.get(k)
            found[k] = (x, y, x + 1, y + 1) if b is None else (min(b[0], x), min(b[1], y), max(b[2], x + 1),
                                                              max(b[3], y + 1))
            if rgb == k:
                exact[k] = exact.get(k, 0) + 1
    return found, exact


def near(got, want):
    return all(abs(g - w) <= TOLERANCE for g, w in zip(got, want))


def check_styled(path, dpi, area, errors):
    image = Image.open(path).convert("RGB")
    lines = layout(STYLED, dpi, area)
    for n, (top, height, baseline, boxes) in enumerate(lines):
        found, exact = ink_boxes(image, top, top + height)
        for p, want, x in boxes:
            k = p.colour
            got = found.get(k)
            if p.underline:
                # The underline widens the run's box below the baseline: its
                # rows must hold a line of the run's colour across the word.
                px = image.load()
                rows = [y for y in range(int(baseline) + 1, int(top + height))
                        if all(kind(px[x, y]) == k for x in range(int(want[0]) + 2, int(want[2]) - 2))]
                if not rows:
                    errors.append("line %d %r: no underline below the baseline" % (n, p.text))
                # It runs under the run's whole pen advance, its trailing space too.
                want = (x, want[1], x + p.width, max(want[3], rows[-1] + 1 if rows else want[3]))
            if got is None:
                errors.append("line %d %r: no ink of its colour" % (n, p.text))
                continue
            if not near(got, want):
                errors.append("line %d %r: ink %s, model %s" % (n, p.text, got, tuple(round(v) for v in want)))
            if k != BLACK and exact.get(k, 0) < 10:
                errors.append("line %d %r: only %d pixels of exactly %s" % (n, p.text, exact.get(k, 0), k))
        # No underline under what has none: no full row below the baseline.
        for p, want, x in boxes:
            if not p.underline:
                px = image.load()
                for y in range(int(baseline) + 2, int(top + height)):
                    if all(kind(px[x, y]) is not None for x in range(int(want[0]) + 2, int(want[2]) - 2)):
                        errors.append("line %d %r: a line under it at %d" % (n, p.text, y))
                        break
    # Nothing outside the text's rectangle.
    left, top, right, bottom = area
    w, h = image.size
    px = image.load()
    last = lines[-1][0] + lines[-1][1]
    for y in range(h):
        for x in range(w):
            if kind(px[x, y]) is not None and not (left - 1 <= x <= right and top - 1 <= y <= last + 1):
                errors.append("ink outside the text at %d,%d" % (x, y))
                return


def check_long(paths, dpi, area, errors):
    left, top, right, bottom = area
    lines = layout(LONG, dpi, area)
    # Whole lines a page, from the model's heights.
    pages, start = [], 0
    while start < len(lines):
        end = start
        while end < len(lines) and lines[end][0] + lines[end][1] - lines[start][0] <= bottom - top:
            end += 1
        pages.append((start, end))
        start = end
    if len(paths) != len(pages):
        errors.append("long: %d pages, model %d" % (len(paths), len(pages)))
        return
    for (start, end), path in zip(pages, paths):
        image = Image.open(path).convert("L")
        w, h = image.size
        px = image.load()
        shift = lines[start][0] - top
        for i in range(start, end):
            y0, height, baseline, boxes = lines[i]
            p, want, _ = boxes[0]
            want = (want[0], want[1] - shift, want[2], want[3] - shift)
            rows = [y for y in range(int(y0 - shift), int(y0 - shift + height)) if any(px[x, y] < 255 for x in
                                                                                      range(left, right))]
            cols = [x for x in range(left - 2, right) if any(px[x, y] < 255 for y in rows)]
            got = (cols[0], rows[0], cols[-1] + 1, rows[-1] + 1) if rows and cols else None
            if got is None or not near(got, want):
                errors.append("long line %d: ink %s, model %s" % (i + 1, got, tuple(round(v) for v in want)))
        # Below the page's last line the paper is blank.
        below = int(lines[end - 1][0] + lines[end - 1][1] - shift) + 1
        if any(px[x, y] < 255 for y in range(below, h) for x in range(w)):
            errors.append("long page %s: ink below its last line" % path)


def main():
    if sys.argv[1] == "write":
        folder = sys.argv[2]
        for name, doc in (("styled", STYLED), ("long", LONG)):
            with open("%s/%s.rtf" % (folder, name), "w", newline="") as f:
                f.write(rtf(doc))
        return
    dpi = int(sys.argv[2])
    area = tuple(int(v) for v in sys.argv[3:7])
    errors = []
    check_styled(sys.argv[7], dpi, area, errors)
    check_long(sys.argv[8:], dpi, area, errors)
    print("\n".join(errors[:20]) if errors else "ok")


if __name__ == "__main__":
    main()
