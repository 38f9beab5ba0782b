"""What a page showing a text document must look like, computed apart from
the engine: lines and their items placed by the layout model
(text_layout_model), characters by the measuring model, and each glyph's
coverage from FreeType (python3-freetype, unhinted outline at the run's
pixel size, at the model's fractional position), composited in the text
colour over the paper.

    text_page_oracle.py OUT_FOLDER

writes, for each frame, NAME.txt (the document, in text_layout_model's case
format: doc, para and run lines, then "frame WIDTH HEIGHT SCROLL_X SCROLL_Y
PAPER INK") and the expected frame's bounds NAME-low.ppm and NAME-high.ppm
(each channel composited with every coverage within a level of the
model's), then the single runs' page
of text_runs_page_model.
"""
import math
import os
import sys

import freetype

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_layout_model as layout_model  # noqa: E402
import text_render_oracle as render_oracle  # noqa: E402
import text_measure_model as model  # noqa: E402
import text_runs_page_model as runs_model  # noqa: E402

SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
SERIF = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
WIDTH, HEIGHT = 320, 200
PAPER, INK = 0xFFFFFF, 0x000000


def paragraph(alignment, runs, default_tab=48.0, tabs=(), bullet=None):
    para = {"left": 0, "right": 0, "lineIndent": 0, "indentFirst": True, "spaceBefore": 0.0, "spaceAfter": 6.0,
            "spacing": (0, 1, False), "alignment": alignment, "defaultTab": default_tab, "tabs": list(tabs),
            "runs": runs}
    if bullet:
        para["bullet"] = bullet
    return para


# A left paragraph whose runs sit after tabs (a default stop and a set one),
# then a centred paragraph of two faces that wraps onto a second line.
DOCUMENT = {
    "wrap": 300.0, "marginLeft": 0, "marginRight": 0, "marginTop": 0, "frameWidth": WIDTH,
    "paras": [
        paragraph(0, [(SANS, 12.0, "Name", True), (SERIF, 14.0, "after a stop", True),
                      (SANS, 10.0, "and a set one", False)], tabs=[(200.0, 0)]),
        paragraph(2, [(SERIF, 12.0, "A centred paragraph, ", False),
                      (SANS, 12.0, "whose words wrap onto the next line here", False)]),
    ],
}

# Lists on the text drawable: a heading, two text bullets, then numbered
# paragraphs (decimal, roman between brackets, words wide enough to push the
# text to a tab stop).
DOT = ("text", SANS, 12.0, "\u2022")
# The first bullet's run stands on a box of this colour (0x00BBGGRR); no
# frame cuts its line.
BOX = 0x90E0F0
# The picture bullets' file, its size and its one colour (red, green, blue).
PICTURE_FILE, PICTURE_W, PICTURE_H, PICTURE_RGB = "bullet.png", 8, 7, (0x20, 0x60, 0xC0)
PICTURE = ("picture", PICTURE_FILE, PICTURE_W, PICTURE_H)
LISTS = {
    "wrap": 300.0, "marginLeft": 0, "marginRight": 0, "marginTop": 0, "frameWidth": WIDTH,
    "paras": [
        paragraph(0, [(SERIF, 14.0, "Things to take", False)]),
        dict(paragraph(0, [(SANS, 12.0, "Bread from the baker on the corner", False)], bullet=DOT),
             background=BOX),
        paragraph(0, [(SERIF, 12.0, "Milk, ", False), (SANS, 12.0, "and cheese", False)], bullet=DOT),
        paragraph(0, [(SERIF, 12.0, "A numbered paragraph long enough to wrap onto its next line", False)],
                  bullet=("number", SERIF, 12.0, 0, "", ".")),
        paragraph(2, [(SANS, 12.0, "Centred and second", False)], bullet=("number", SANS, 12.0, 2, "(", ")")),
        paragraph(0, [(SERIF, 12.0, "In words", False)], bullet=("number", SERIF, 12.0, 6, "", ":")),
        # A list whose bullets are a picture (written by PIL when the model
        # runs, stored beside the publication): small enough to keep its size.
        paragraph(0, [(SANS, 12.0, "A picture stands in front of this paragraph, which is long enough "
                       "to wrap onto a second line and a third one after it", False)], bullet=PICTURE),
        paragraph(0, [(SERIF, 12.0, "The second paragraph of the pictured list, ", False),
                      (SANS, 12.0, "also wrapping onto more lines than one in its frame", False)], bullet=PICTURE),
        paragraph(0, [(SANS, 12.0, "A third, then some text without a bullet", False)], bullet=PICTURE),
        paragraph(0, [(SERIF, 12.0, "The text goes on below the list for long enough that a page down lands on a "
                       "line's top rather than on the end of the text, over several lines of serif words "
                       "that fill the frame's second page and a little of the third one too", False)]),
        paragraph(0, [(SANS, 12.0, "And a last paragraph, wrapped as the others, closes the text with its own "
                       "lines of sans words, far below everything that the first page shows", False)]),
    ],
}
# The drawable's frames: name, the document, scroll x and y, selection,
# scale (the drawable's own, about the page's top-left corner).
# Scrolled down by a line, the frame starts at the second line's top (the
# selection is shown scrolled back to the top); the
# edit deletes the second bullet's paragraph end, so its text joins the
# numbered paragraph and takes its bullet (the numbers that follow stay).
LIST_FRAMES = [
    ("lists", LISTS, 0.0, 0.0, None, 1.0),
    ("lists-down", LISTS, 0.0, None, None, 1.0),
    ("lists-selected", LISTS, 0.0, 0.0, (40, 48), 1.0),
    ("lists-edited", layout_model.edit_doc(LISTS, 66, 1, None), 0.0, 0.0, None, 1.0),
    # At twice the size the glyphs are rendered at twice the pixel size at
    # twice the positions (the page shows the top-left quarter).
    ("lists-scaled", layout_model.edit_doc(LISTS, 66, 1, None), 0.0, 0.0, None, 2.0),
    # Back at the plain size: to the next paragraph, then a page down (the
    # pictured list at the top) at twice the size.
    ("lists-paragraph", layout_model.edit_doc(LISTS, 66, 1, None), 0.0, "paragraph", None, 1.0),
    ("lists-page-scaled", layout_model.edit_doc(LISTS, 66, 1, None), 0.0, "page", None, 2.0),
]

FRAMES = [
    # name, scroll x, scroll y, selected characters (first, end) or None
    ("page", 0.0, 0.0, None),
    # Scrolled by fractions of a pixel, the first line wholly out of the
    # frame (lines the frame cuts are left out unless asked for).
    ("scrolled", -2.25, 23.5, None),
    # Characters 2 to 9 of the centred paragraph's first line (the first
    # paragraph holds 31 characters and its end).
    ("selected", 0.0, 0.0, (34, 42)),
]


def _engine_origin(pen, baseline, dx, dy, h, position, ink_top):
    """A glyph's origin as the run computes it, in single precision: in its
    mask (the pen's fraction, one pixel in, five down), then moved by the
    mask's whole-pixel origin. Computed in page coordinates instead, an
    origin on a 1/64-pixel rounding tie (centred lines put many there) may
    round the other way."""
    f32 = model.f32
    px, py = f32(pen + dx), f32(baseline + dy)
    fx = f32(px - math.floor(px))
    top = math.floor(f32(py - ink_top))
    fy = f32(py - top)
    x = f32(f32(fx + 1.0) + f32(h * position))
    y = f32(fy + 5.0)
    return math.floor(px) - 1 + x, top - 5 + y


def _scaled_origin(pen, baseline, dx, dy, h, position, ink_top, scale):
    """A glyph's origin as a run under a scaling transform computes it: the
    pen mapped through the scale, its mask's whole-pixel origin taken from
    the scaled ink box's top-left, the glyph steps by the scaled matrix."""
    f32 = model.f32
    px, py = f32(f32(pen + dx) * scale), f32(f32(baseline + dy) * scale)
    fx = f32(px - math.floor(px))
    fy = f32(py - math.floor(f32(py + f32(-ink_top * scale))))
    x = f32(f32(fx + 1.0) + f32(f32(h * scale) * position))
    y = f32(fy + 5.0)
    return int(f32(f32(px - fx) - 1.0)) + x, int(f32(f32(py - fy) - 5.0)) + y


def _origin(pen, baseline, dx, dy, h, position, ink_top, scale):
    if scale == 1.0:
        return _engine_origin(pen, baseline, dx, dy, h, position, ink_top)
    return _scaled_origin(pen, baseline, dx, dy, h, position, ink_top, scale)


def pictures(doc, dx, dy, scale=1.0):
    """The picture bullets' rectangles on the frame (left, top, right,
    bottom): the picture's top-left at the box's start, raised above the
    first line's baseline by 0.64 of its first run's ascent when the picture
    is taller than that plus one, else by its own height; its size the
    fitted scale's; then the scroll and the drawable's scale."""
    placed = scrolled_layout(doc, dy)
    dy = 0.0
    f32 = model.f32
    out = []
    seen = set()
    for line, baseline, x, _, _, _, index in placed:
        para = doc["paras"][index]
        bullet = para.get("bullet")
        if index in seen or not bullet or bullet[0] != "picture":
            continue
        seen.add(index)
        _, _, w, h = bullet
        a = f32(f32(0.64) * line.items[0].metrics()["ascent"])
        left = f32(f32(x) - para["box"])
        top = f32(baseline - (a if f32(a + 1.0) < h else h))
        k = para["picture_scale"]
        out.append((f32(f32(left + dx) * scale), f32(f32(top + dy) * scale), f32(f32(left + dx) * scale) + w * k * scale,
                    f32(f32(top + dy) * scale) + h * k * scale))
    return out


def scroll_target(doc, kind, visible):
    """Where the scrolls land: from the top to the next paragraph (the gap
    in front of the second paragraph's top, as its first paragraph's lines
    end, no clamp), then a page down (the first line, its top counted
    without paragraph spacing, whose bottom passes that plus the visible
    height)."""
    placed = []
    layout_model.layout(doc, placed)
    f32 = model.f32
    if kind == "paragraph":
        y = 0.0
        for line, _, _, _, sa, sd, index in placed:
            if index == 0:
                y = f32(y + f32(sa + sd))
        return y
    start = scroll_target(doc, "paragraph", visible)
    y = 0.0
    for line, _, _, _, sa, sd, _ in placed:
        if f32(y + f32(sa + sd)) > f32(start + visible):
            # Far from the text's end: the end does not limit the page.
            assert y + visible < placed[-1][3], "the text is too short for a whole page down"
            return y
        y = f32(y + f32(sa + sd))
    raise ValueError("no page below")


def scrolled_layout(doc, dy):
    """The lines as placed from the scrolled text's top, as the engine adds
    line heights to it (in single precision: a scroll that is no sum of line
    heights rounds otherwise when subtracted afterwards)."""
    f32 = model.f32
    placed = []
    layout_model.layout(doc, placed)
    out = []
    y = f32(doc["marginTop"] + dy)
    previous = None
    for line, _, x, _, sa, sd, index in placed:
        if index != previous:
            para = doc["paras"][index]
            if previous is not None:
                y = f32(y + doc["paras"][previous]["spaceAfter"])
                gap = max(f32(para["spaceBefore"] - doc["paras"][previous]["spaceAfter"]), 0.0)
            else:
                gap = para["spaceBefore"]
            y = f32(y + gap)
            previous = index
        # The baseline, then the line's bottom from it.
        top = y
        baseline = f32(y + sa)
        y = f32(baseline + sd)
        out.append((line, baseline, x, top, sa, sd, index))
    return out


def coverage(doc, dx, dy, scale=1.0):
    canvas = [[0] * WIDTH for _ in range(HEIGHT)]
    placed = scrolled_layout(doc, dy)
    dy = 0.0
    faces = {}
    for line, baseline, x, _, _, _, _ in placed:
        f32 = model.f32
        pen = f32(x)
        for item in line.items:
            m = item.metrics()
            if item.chars:
                result = model.measure(model.Run(font=item.font, points=item.points, dpi=96, text=item.chars))
                face = faces.setdefault(item.font, freetype.Face(item.font))
                size, h = m["size"], m["h"]
                ink_top = render_oracle.glyph_ink_top(item.font, item.chars, size)
                for i, ch in enumerate(item.chars):
                    if ch == " ":
                        continue
                    gx, gy = _origin(pen, baseline, dx, dy, h, result.positions[i - 1] if i else 0.0, ink_top,
                                     scale)
                    render_oracle.draw_glyph(face, ch, model.f32(size * scale), gx, gy, canvas)
            # The pen moves on by the item's whole width: text, trailing
            # spaces and tab.
            pen = f32(pen + m["width"])
    # Bullets: the text in the box in front of the paragraph's first line,
    # ten pixels in, on that line's baseline.
    seen = set()
    for line, baseline, x, _, _, _, index in placed:
        para = doc["paras"][index]
        if index in seen or not para.get("bullet") or para["bullet"][0] == "picture":
            continue
        seen.add(index)
        bullet = para["bullet"]
        text = para["bullet_text"]
        item = layout_model.Item(bullet[1], bullet[2], text, False)
        m = item.metrics()
        result = model.measure(model.Run(font=item.font, points=item.points, dpi=96, text=item.chars))
        face = faces.setdefault(item.font, freetype.Face(item.font))
        ink_top = render_oracle.glyph_ink_top(item.font, item.chars, m["size"])
        pen = f32(f32(f32(x) - para["box"]) + 10.0)
        for i, ch in enumerate(item.chars):
            if ch != " ":
                gx, gy = _origin(pen, baseline, dx, dy, m["h"], result.positions[i - 1] if i else 0.0, ink_top,
                                 scale)
                render_oracle.draw_glyph(face, ch, model.f32(m["size"] * scale), gx, gy, canvas)
    return canvas


def selection_box(doc, first, end):
    """The inverted pixels (left, top, right, bottom, inclusive) of a
    selection of characters [first, end) within one line: the polygon from
    the first character's x to the end character's x plus 2, over the line's
    height (and the paragraph's space after, on its last line), corners
    truncated, filled as GDI fills polygons (the right and
    bottom edges left out)."""
    placed = []
    layout_model.layout(doc, placed)
    f32 = model.f32
    counter = 0
    for k, (line, baseline, x, top, sa, sd, para) in enumerate(placed):
        if counter <= first < counter + line.count:
            pen = f32(x)
            position = counter
            start = stop = None
            for item in line.items:
                n = item.count()
                m = item.metrics()
                result = model.measure(model.Run(font=item.font, points=item.points, dpi=96, text=item.chars))

                def char_x(i):
                    return 0.0 if i < 1 else f32(m["h"] * result.positions[i - 1])
                if start is None and first < position + n:
                    start = f32(pen + char_x(first - position))
                if end <= position + n:
                    stop = f32(pen + char_x(end - position))
                    break
                position += n
                pen = f32(pen + m["width"])
            assert start is not None and stop is not None, "one line only"
            # A paragraph's last line covers the space after it too.
            height = f32(sa + sd)
            if k + 1 == len(placed) or placed[k + 1][6] != para:
                assert k + 1 < len(placed), "the text's last line covers its unspaced descent"
                height = f32(height + doc["paras"][para]["spaceAfter"])
            bottom = f32(top + height) + 1.0
            return int(start), int(f32(stop + 3.0) - 1.0) - 1, int(top), int(bottom - 1.0) - 1
        counter += line.count
        if k + 1 == len(placed) or placed[k + 1][6] != para:
            counter += 1  # the paragraph's end
    raise ValueError("selection outside the text")


def write_document(out, doc, scroll_x, scroll_y):
    layout_model.write_document(out, doc)
    out.write("frame\t%d\t%d\t%r\t%r\t%d\t%d\n" % (WIDTH, HEIGHT, scroll_x, scroll_y, PAPER, INK))
    # Runs on a box: "background PARAGRAPH COLOUR" (the paragraph's first run).
    for index, para in enumerate(doc["paras"]):
        if para.get("background") is not None:
            out.write("background\t%d\t%d\n" % (index, para["background"]))


def background_boxes(doc, dx, dy, scale=1.0):
    """Boxes under the first runs of paragraphs that have one (left, top,
    right, bottom, colour): from the pen to a pixel past the run's whole
    text width, over its line's spaced extents about the baseline (whole
    pixels up and down from it), then the scroll and the drawable's scale."""
    f32 = model.f32
    out = []
    seen = set()
    for line, baseline, x, _, sa, sd, index in scrolled_layout(doc, dy):
        para = doc["paras"][index]
        if index in seen or para.get("background") is None:
            continue
        seen.add(index)
        item = line.items[0]
        width = model.measure(model.Run(font=item.font, points=item.points, dpi=96, text=item.chars)).text_width
        left = f32(f32(x) + dx)
        top, bottom = baseline + math.floor(1 - sa), baseline + math.ceil(sd + 1)
        right = left + math.ceil(width) + 1
        out.append((left * scale, top * scale, right * scale, bottom * scale, para["background"]))
    return out


def paint_boxes(frame, boxes):
    """The boxes as the drawing module fills polygons: edges across start
    and end on quarter-pixel rows (nearest, ties to even), exact along;
    wholly covered pixels take the colour itself."""
    for left, top, right, bottom, colour in boxes:
        top, bottom = round(4 * top) / 4, round(4 * bottom) / 4
        cover = runs_model._cairo_cover([(left, top, right - left, bottom - top)], WIDTH, HEIGHT)
        for y in range(HEIGHT):
            for x in range(WIDTH):
                runs_model.blend_bounds(frame[y][x], colour, cover[y][x], True)


def write_picture(path):
    from PIL import Image
    Image.new("RGB", (PICTURE_W, PICTURE_H), PICTURE_RGB).save(path)


def paint_pictures(frame, rects):
    """A picture's pixels: its colour inside, and on its edges (a pixel on
    either side, as its placement rounds and its scaling samples) anything
    between what lies below and the picture's colour."""
    colour = PICTURE_RGB
    for left, top, right, bottom in rects:
        for y in range(max(0, math.floor(top) - 1), min(HEIGHT, math.ceil(bottom) + 1)):
            for x in range(max(0, math.floor(left) - 1), min(WIDTH, math.ceil(right) + 1)):
                inside = math.floor(left) + 1 <= x and x + 1 <= math.ceil(right) - 1 and \
                    math.floor(top) + 1 <= y and y + 1 <= math.ceil(bottom) - 1
                if inside:
                    frame[y][x] = [(c, c) for c in colour]
                else:
                    frame[y][x] = [(min(lo, c), max(hi, c)) for (lo, hi), c in zip(frame[y][x], colour)]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_picture(os.path.join(folder, PICTURE_FILE))
    for name, doc, scroll_x, scroll_y, selection, scale in [(f[0], DOCUMENT) + f[1:] + (1.0,) for f in FRAMES] + \
            LIST_FRAMES:
        if scroll_y is None:
            placed = []
            layout_model.layout(doc, placed)
            scroll_y = placed[1][3]
        elif isinstance(scroll_y, str):
            scroll_y = scroll_target(doc, scroll_y, float(HEIGHT))
        with open(os.path.join(folder, name + ".txt"), "w") as out:
            write_document(out, doc, scroll_x, scroll_y)
            if selection:
                out.write("select\t%d\t%d\n" % selection)
        canvas = coverage(doc, -scroll_x, -scroll_y, scale)
        box = selection_box(doc, *selection) if selection else None
        # Each channel's bounds, composited as the colour spans mix with
        # every coverage within a level of the model's.
        frame = [[[((PAPER >> s) & 255,) * 2 for s in (0, 8, 16)] for _ in range(WIDTH)] for _ in range(HEIGHT)]
        paint_boxes(frame, background_boxes(doc, -scroll_x, -scroll_y, scale))
        for y, row in enumerate(canvas):
            for x, c in enumerate(row):
                runs_model.blend_bounds(frame[y][x], INK, c)
                if box and box[0] <= x <= box[1] and box[2] <= y <= box[3]:
                    frame[y][x] = [(255 - hi, 255 - lo) for lo, hi in frame[y][x]]  # the selection inverts
        paint_pictures(frame, pictures(doc, -scroll_x, -scroll_y, scale))
        for suffix, bound in (("-low", 0), ("-high", 1)):
            with open(os.path.join(folder, name + suffix + ".ppm"), "wb") as ppm:
                ppm.write(b"P6 %d %d 255\n" % (WIDTH, HEIGHT))
                ppm.write(bytes(channel[bound] for row in frame for pixel in row for channel in pixel))
    runs_model.write(folder)


if __name__ == "__main__":
    main()
